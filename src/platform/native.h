#pragma once
// The platform side that the build chose: its file system and its console.

#include "platform/filesys.h"
#include "platform/video.h"
#include "text/cp437.h"

/// The file system of the platform the program runs on.
FileSystem& native_file_system();

/// The console of the platform as a VideoDevice, with the colours that
/// `colors` asks for, or nullptr when there is none. It lives for the rest
/// of the run.
VideoDevice* open_native_console(ColorWhen colors);

/// How the plain text (the listing with no console) writes each character:
/// the platform's own encoding for text in files and pipes.
const GlyphTable& plain_text_glyphs();
