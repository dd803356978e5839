/*
 * Builds the window from the rows of the description and feeds its events to the handlers. The
 * constructor makes one widget per row, adds the timer, then binds the events and chains the tab
 * order; the later steps work on the widgets already made, so the order matters. Afterwards
 * activation and close run as turns of handlers_, which may hold them while a device call is in
 * progress, and the flags keep either from being carried out twice.
 */
#include "ui/qt/form1.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPixmap>

#include "common/numbers.h"
#include "measure/measure.h"
#include "ui/description/accessible_names.h"
#include "ui/description/icon.h"
#include "ui/qt/application.h"

namespace ui {

namespace {

const QColor kButtonFace = QColor(240, 240, 240);

QColor ToQColor(measure::Colour c) { return QColor(c.r, c.g, c.b); }

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QFont ToQFont(const Font& font, const QFont& windowFont)
{
    // Without a face the window's font is used whole; the row's height and bold are ignored.
    if (font.face == nullptr)
        return windowFont;
    QFont f{QString::fromLatin1(font.face)};
    f.setPixelSize(font.height);
    f.setBold(font.bold);
    return f;
}

QIcon WindowIcon()
{
    QImage image(kIconSize, kIconSize, QImage::Format_RGB888);
    const IconPixels& pixels = WindowIconPixels();
    // Pixels lie row by row: if the size were 32, x = 3 and y = 2 would read index 2 * 32 + 3 =
    // 67.
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            image.setPixelColor(x, y, ToQColor(pixels[static_cast<std::size_t>(y * kIconSize + x)]));
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

// dispatch_ is declared before handlers_, so it is ready when handlers_ receives it.
TForm1::TForm1(measure::State& state) : dispatch_(ShowException), handlers_(state, *this, dispatch_)
{
    const Window& window = Form1Window();
    setObjectName(Text(window.name));
    setWindowTitle(Text(window.title));
    setWindowIcon(WindowIcon());
    resize(window.clientWidth, window.clientHeight);
    setFont(ToQFont(window.font, font()));
    QPalette p = palette();
    p.setColor(QPalette::Window, kButtonFace);
    setPalette(p);
    setAutoFillBackground(true);

    QHash<QString, QWidget*> byName;
    for (const Control& c : Form1Controls()) {
        // A parent's row must come before its children's: a name not yet in the map yields null,
        // and the child would become a window of its own.
        QWidget* parent = c.parent.empty() ? this : byName.value(Text(c.parent));
        QWidget* widget = create(c, parent);
        byName.insert(Text(c.name), widget);
        Keep(*this, c, widget);
    }

    Timer1 = new TTimer(this, window.timerIntervalMs, dispatch_);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    BindControlEvents(*this, handlers_);
    setTabOrder();
}

// One Qt widget from one row of the description.
QWidget* TForm1::create(const Control& c, QWidget* parent)
{
    const QString caption = Text(c.caption);
    const int hintMs = Form1Window().hintDurationMs;
    QWidget* widget = nullptr;
    switch (c.kind) {
    case Kind::Label: {
        auto* label = new TLabel(parent, c.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft, captionMetrics_);
        label->setGeometry(c.left, c.top, c.width, c.height);
        label->setFont(ToQFont(c.font, font()));
        label->setFontPixelHeight(c.font.height);
        label->setCaption(caption);
        if (c.showHint)
            label->setHint(Text(c.hint), hintMs, labelHints_);
        widget = label;
        break;
    }
    case Kind::Button: {
        auto* button = new TButton(parent, dispatch_);
        button->setCaption(caption);
        widget = button;
        break;
    }
    case Kind::Edit: {
        auto* edit = new TEdit(parent, dispatch_);
        edit->setText(caption);
        if (c.role == Role::PeriodLength)
            edit->setAccessibleName(QString::fromStdString(PeriodLengthName(c.channel)));
        widget = edit;
        break;
    }
    case Kind::Panel: {
        auto* panel = new TPanel(parent);
        panel->setColour(c.colour ? ToQColor(*c.colour) : kButtonFace);
        // A panel shows no caption; a screen reader names the status panels,
        // with the state their colour shows.
        if (c.role == Role::Status)
            panel->setAccessibleName(QString::fromStdString(StatusName(c.channel, *c.colour)));
        widget = panel;
        break;
    }
    }
    widget->setObjectName(Text(c.name));
    // A label has had its geometry, font and hint set in its own case above.
    if (c.kind != Kind::Label) {
        widget->setGeometry(c.left, c.top, c.width, c.height);
        widget->setFont(ToQFont(c.font, font()));
        if (c.showHint) {
            widget->setToolTip(Text(c.hint));
            widget->setToolTipDuration(hintMs);
        }
    }
    if (c.textColour) {
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, ToQColor(*c.textColour));
        widget->setPalette(p);
    }
    widget->setEnabled(c.enabled);
    return widget;
}

void TForm1::setTabOrder()
{
    // Labels and panels take no focus; Qt skips disabled buttons and hidden
    // edits on its own.
    QWidget* previous = nullptr;
    // Qt chains the tab order in pairs: A, B, C takes the calls (A, B) and (B, C), so the first
    // control only becomes previous.
    for (const Control* c : TabChain()) {
        auto* widget = findChild<QWidget*>(Text(c->name));
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

// ---------------------------------------------------------------- events

bool TForm1::event(QEvent* e)
{
    const bool result = QWidget::event(e);
    // The first activation sets the program up; later ones change nothing.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        // Set before the handler runs: if start-up opens a box, closing it can activate the window
        // again, and start-up would otherwise run twice.
        activated_ = true;
        if (OnActivate)
            dispatch_([this] { handlers_.turns().run(OnActivate); });
    }
    return result;
}

// The close runs as a turn (CloseTurn). Run at once, it accepts this close
// event; held until a device call has returned, it closes the window again
// when it runs, and that close event is accepted. Until then the window
// stays.
void TForm1::closeEvent(QCloseEvent* e)
{
    if (!closeAccepted_) {
        const bool outer = inCloseEvent_;
        inCloseEvent_ = true;
        CloseTurn(*this, handlers_.turns(), [this] {
            closeAccepted_ = true;
            // Inside closeEvent the flag just set is enough, as the event is accepted below. A
            // held turn runs after closeEvent has returned with its event refused, so it must ask
            // for a new close.
            if (!inCloseEvent_)
                close();
        });
        inCloseEvent_ = outer;
    }
    e->setAccepted(closeAccepted_);
}

void TForm1::changeEvent(QEvent* e)
{
    // Only a locale change concerns the handlers; every change still goes on to QWidget.
    if (e->type() == QEvent::LocaleChange)
        handlers_.FormatSettingsChanged();
    QWidget::changeEvent(e);
}

}  // namespace ui
