// How a user opens the program's manual page on this system, for the help's last line.
#pragma once

// "man tessavor" where man shows the installed page; on Windows, whose package carries the pages
// as HTML beside tessavor.exe and has no man, the name of that file, "tessavor.html".
const char* manual_page_command();
