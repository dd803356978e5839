// Counts the paint events of the widgets it is installed on, or of every
// widget when installed on the application: what the window tests and the
// window benchmarks count. The program itself installs none.
#pragma once

#include <QEvent>
#include <QObject>

namespace ui {

class PaintCounter : public QObject {
public:
    long paints = 0;

    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace ui
