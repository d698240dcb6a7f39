#pragma once
// The controlling terminal as the screen and keyboard.

#include <memory>

#include "platform/posix/position_query.h"
#include "platform/video.h"
#include "text/code_pages.h"

/// Opens /dev/tty as a VideoDevice, or nullptr when there is no terminal;
/// with `colors` false it sends no colour at all; its cells show the glyphs
/// of `page`, its keys come in `page`. From then on the signals that end or
/// stop the program leave the terminal as it was found.
VideoDevice* open_terminal_device(bool colors, const CodePage& page);

/// A device on the terminal `fd` (not owned, not closed), with no signal
/// handling: for tests that play the terminal's side on a pseudo-terminal,
/// `waits` set to their pace; its cells the glyphs of `page`. Where the
/// modes of `fd` cannot be read or set (no terminal), no key is read and
/// the position is not asked. finish() reports the first write to `fd` that
/// failed, or its modes as found that could not be set again; the restore first.
std::unique_ptr<VideoDevice> make_terminal_device(int fd, const CodePage& page, bool colors = true,
                                                  AnswerWaits waits = {});
