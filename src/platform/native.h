#pragma once
// The platform side that the build chose: its file system and its console.

#include <memory>

#include "platform/disk.h"
#include "platform/filesys.h"
#include "platform/video.h"
#include "text/cp437.h"

/// The drives and directories of the platform the program runs on.
std::unique_ptr<Disk> make_native_disk();

/// The console of the platform as a VideoDevice, with the colours that
/// `colors` asks for, or nullptr when there is none. It lives for the rest
/// of the run.
VideoDevice* open_native_console(ColorWhen colors);

/// How the plain text (the listing with no console) writes each character:
/// the platform's own encoding for text in files and pipes.
const GlyphTable& plain_text_glyphs();
