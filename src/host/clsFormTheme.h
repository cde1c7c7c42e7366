// One look for every window of the module.
#pragma once

#include <QColor>

class QWidget;

namespace kv7jr208 {

class clsFormTheme {
public:
    // Light yellow: the background of the fields the user must fill.
    static QColor mandatoryColor() { return QColor(255, 255, 192); }

    // Colours the window. Controls with the dynamic property "mandatory"
    // set to true get the light-yellow background.
    void Applyformcolor(QWidget* window);
};

} // namespace kv7jr208
