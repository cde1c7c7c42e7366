// Typing limits of the windows' text fields: what the user types or pastes
// is limited, counted in characters; text the program puts there is kept.
#pragma once

#include "core/TextLimits.h"

class QLineEdit;

namespace kv7jr208::textlimits {

// Limits what the user types or pastes into box to `limit` characters. An
// edit that would go past the limit keeps as much of the typed or pasted
// text as fits, cut between characters. Text set by the program keeps every
// character, however long; the user may then shorten it or change it in
// place, but not make it longer than the program's text was. A U+FEFF
// typed or pasted at the start is dropped. Replaces the box's own
// maxLength, which cuts text set by the program as well and counts UTF-16
// units.
void limitTyping(QLineEdit* box, int limit);

// The typing limit limitTyping gave box; 0 when it has none.
int typingLimit(const QLineEdit* box);

} // namespace kv7jr208::textlimits
