#pragma once

// `bankshot art-dump DIR`; argv starts after "art-dump". Returns the process exit code.
int RunArtDumpCommand(int argc, char** argv);
