/*
 * Checks the single folder argument, creates the folder and has the art library write into it.
 * Wrong usage returns 2, a failure while working returns 1.
 */
#include "app/art_dump_command.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "art/dump.h"

int RunArtDumpCommand(int argc, char** argv) {
  if (argc != 1 || std::string(argv[0]).empty() || argv[0][0] == '-') {
    std::cerr
        << "usage: bankshot art-dump DIR   writes atlas.png, font.png and every sound as WAV\n";
    return 2;
  }
  const std::string dir = argv[0];
  std::error_code ec;
  // A folder that already exists is no error, so the command can be repeated on it.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "bankshot art-dump: cannot make the folder " << dir << ": " << ec.message()
              << "\n";
    return 1;
  }
  std::string error;
  if (!bs::art::DumpArt(dir, &error)) {
    std::cerr << "bankshot art-dump: " << error << "\n";
    return 1;
  }
  std::cout << "bankshot art-dump: art and sounds written to " << dir << "\n";
  return 0;
}
