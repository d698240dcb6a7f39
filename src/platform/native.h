#pragma once
// The platform side that the build chose: its file system, its console and
// the code page it shows names in.

#include <memory>

#include "platform/disk.h"
#include "platform/filesys.h"
#include "platform/video.h"
#include "text/code_page_choice.h"
#include "text/code_pages.h"
#include "text/cp437.h"

/// The drives and directories of the platform the program runs on.
std::unique_ptr<Disk> make_native_disk();

/// The code page the platform chooses where neither --codepage nor
/// QV_CODEPAGE does: the locale's (POSIX) or the console's (Windows), else 437.
int native_code_page();

/// The console of the platform as a VideoDevice, with the colours that
/// `colors` asks for and the glyphs and keys of `page`, or nullptr when
/// there is none. It lives for the rest of the run.
VideoDevice* open_native_console(ColorWhen colors, const CodePage& page);

/// How the plain text (the listing with no console) writes each byte of
/// `page` (`asked`: chosen by the option or the variable): the platform's
/// own encoding for text in files and pipes.
GlyphTable plain_text_glyphs(const CodePage& page, bool asked);
