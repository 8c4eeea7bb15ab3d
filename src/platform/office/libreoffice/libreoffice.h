#pragma once

#include <memory>

#include "platform/office/automation.h"
#include "platform/office/settings.h"
#include "platform/printers.h"

// The real automation backend: LibreOffice driven out of process through C++ UNO.
//
// One hidden office serves every Excel, Word and PowerPoint object of a factory: the
// program's soffice.bin, headless and invisible, in its own process group, with a
// private profile below `profileRoot` (never the user's own profile, never shared by
// two running offices) and a unique pipe. It starts with the first document opened,
// dies with the thread that started it, and ends (terminate, then the group is killed)
// once no application object or document holds it any more: after the last Quit, or
// when the last object is gone. With `keepIdleFor` it stays running, hidden and idle,
// that long for the next document before it is sent SIGTERM; releaseIdleOffice and the
// factory's destruction end it at once. Documents are loaded hidden, from a private copy, with
// links not updated and macros never executed, so the user's files are never written;
// PDFs are written in a private folder and moved to their target when finished, so no
// lock or temporary file of the office ever appears beside a document or an output.
//
// The profiles and private folders are opened without following a link at any level below
// the user's cache folder (see private_folders.h); a link planted there is removed as
// itself. A document is opened once, refused unless it is a regular file with data, and
// copied from that descriptor, holes kept, under a short name of the office's own.
//
// Every call runs under a deadline that fits its kind and the document's size (see
// deadlines.h); a watchdog thread (the factory's one thread) kills an office that does
// not answer in time, and one that does no work at all for `hangAfter` while a call waits
// on it (a stopped office), whatever the deadline. A kept office answers a trivial call
// within a second before it serves again, or a fresh one takes its place; once its idle
// time is up it is ended, reaped and its socket files removed on the watchdog's thread. A call on
// an office that has ended (timed out, killed or crashed) fails, and so does every later call on
// the documents it held; the next Open starts a fresh office. Killed offices leave no process,
// socket file or private copy behind.
//
// A visible Excel (Visible true before Open) is an ordinary office of its own with
// windows, started detached so that it stays with the user after Edorix is done.
namespace edorix::platform::office {

// A factory of LibreOffice-backed automation objects. Creation itself starts nothing;
// it fails with Unavailable when the identifier is unknown or no office is installed.
// A document prints only on an office printer that `printers` lists as installed (else
// the call fails with NoPrinter); `printers` is asked on the thread that prints.
std::unique_ptr<AutomationFactory> createLibreOfficeAutomation(const OfficeSettings& settings,
                                                               std::shared_ptr<Printers> printers);

}  // namespace edorix::platform::office
