// Standard input and output as the protocol needs them: bytes passed as they are.
#pragma once

// Puts standard input and output in binary mode where the C runtime would translate line ends
// (Windows); nothing to do elsewhere.
void set_binary_standard_streams();
