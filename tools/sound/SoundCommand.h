// The moriha2-sound command line: writes a tone file for the sample game
// and for trying sounds by hand.
//
//   moriha2-sound OUT [options] HZ:SECONDS [HZ:SECONDS ...]
//
// The kind follows OUT's extension: .wav (PCM, or MP3 inside RIFF with
// --riff-mp3), .ogg or .mp3. HZ 0 is silence. Options: --rate N (44100),
// --channels 1|2 (2), --bits 8|16 (16, WAVE only), --kbps N (128),
// --vbr Q (MP3 at VBR quality Q), --id3v2, --id3v1, --quality Q (Ogg, 0.3).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// Runs one command (the arguments after the program's name); answers the
// exit status: 0 written, 1 the file could not be made, 2 bad arguments.
int RunSoundCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tools
