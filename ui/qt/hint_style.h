// The hint delay of the window: tool tips appear once the mouse has rested
// this long on a control whose hint is shown.
#pragma once

#include <QProxyStyle>

namespace ui {

class HintStyle : public QProxyStyle {
public:
    HintStyle(QStyle* base, int delayMs) : QProxyStyle(base), delayMs_(delayMs) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return delayMs_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int delayMs_;
};

}  // namespace ui
