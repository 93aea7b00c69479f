// The command line: usage text, option parsing and checks, hand-off to the run driver.
#pragma once

// Writes the 28-line usage text to standard output.
void show_help();

// Parses and checks the options, runs once and returns the exit status (0 after a completed run,
// 1 for the usage text, a refusal or any fatal error).
int zelka_main(int argc, char** argv);
