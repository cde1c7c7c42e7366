/*
 * Gives a window fixed window and button colours, and gives every descendant widget whose
 * "mandatory" property is true a Base colour from mandatoryColor.
 */
#include "host/clsFormTheme.h"

#include <QPalette>
#include <QWidget>

namespace kv7jr208 {

void clsFormTheme::Applyformcolor(QWidget* window)
{
    if (!window)
        return;
    QPalette p = window->palette();
    p.setColor(QPalette::Window, QColor(236, 239, 244));
    p.setColor(QPalette::Button, QColor(225, 229, 236));
    window->setPalette(p);
    // Without auto-fill, the Window colour set above would not be painted behind the window.
    window->setAutoFillBackground(true);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->property("mandatory").toBool()) {
            QPalette cp = w->palette();
            cp.setColor(QPalette::Base, mandatoryColor());
            w->setPalette(cp);
        }
    }
}

} // namespace kv7jr208
