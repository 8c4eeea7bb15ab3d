#pragma once

#include <QString>
#include <iosfwd>

class QObject;

// Printing a control's state as D lines.
namespace edorix::scan {

// Prints `control` under `name`: first its own line "D NAME <empty> text flags", then,
// for a list or a combo box, one line "D NAME index text flags" per entry.
//   text: a button's or label's caption, a text box's text, a list's or combo box's
//         current text, a frame's caption, a tab control's current index, a progress
//         bar's value, a timer's interval in ms, a window's caption;
//   flags: e/d the control's own enabled state and v/h its own visibility, as the
//         program set them (a container that is disabled or not shown, such as the
//         never-shown panel or a tab page not in front, does not count); a timer is
//         e while it runs and always h; c when it is checked or selected.
//   entry flags: s selected (a combo box: its current entry), c checked, - neither.
void dumpControl(std::ostream& out, const QString& name, QObject* control);

}  // namespace edorix::scan
