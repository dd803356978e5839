/*
 * Builds the main window at fixed pixel positions and connects it to the measurement code in both
 * directions. The constructor creates the controls, then the timer, and only then binds the events
 * and the Tab order, since both follow the finished control pointers. A control event goes through
 * a lambda to a short handler, which hands state_, and for some events the window itself, to a
 * function in measure. Those functions write back through the setters at the end. Channels count
 * from 0 in the code and from 1 in object names and captions.
 */
#include "ui/form1.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include "common/numbers.h"
#include "measure/measure.h"
#include "ui/application.h"

namespace ui {

namespace {

// The pixel heights match the point sizes at 96 dots per inch to within a pixel: 19 * 96 / 72 =
// 25.3 becomes 25, and 11 * 96 / 72 = 14.7 becomes 15.
constexpr int kWindowFontHeight = 10;   // Tahoma 8 pt
constexpr int kControlFontHeight = 15;  // Arial 11 pt, bold
constexpr int kValueFontHeight = 25;    // Arial 19 pt, bold
constexpr int kContactFontHeight = 13;  // Tahoma 10 pt
// Without a set duration Qt derives the display time from the length of the hint's text.
constexpr int kHintDurationMs = 2500;

// Shared by the window, Panel1 and Panel12, so that both panels blend into the background.
const QColor kButtonFace = QColor(240, 240, 240);

// A pixel size keeps the text in step with the fixed control rectangles; a point size would vary
// with the screen's dots per inch.
QFont Font(const char* family, int pixelHeight, bool bold)
{
    QFont f{QString::fromLatin1(family)};
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}

QColor ToQColor(measure::Colour c)
{
    return QColor(c.r, c.g, c.b);
}

void SetHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setToolTipDuration(kHintDurationMs);
}

// One channel row: the tops of its controls (the rows lie 45 pixels apart,
// but the reference buttons of rows 3, 7 and 8 sit a little off).
struct RowGeometry {
    int buttonTop;  // Nullen_N and ce_N
    int statusTop;  // FehlerN
    int valueTop;   // AnzeigeN
    int refTop;     // ref_punkt_anfahrenN
    int refHeight;
};
// Indexed by channel without a bounds check, so the table needs at least measure::kChannels
// entries. The reference button of row 3 starts one pixel lower and is one pixel shorter, and so
// ends level with its neighbours: 176 + 22 = 175 + 23 = 198.
constexpr std::array<RowGeometry, 8> kRows{{
    {85, 83, 80, 85, 23},
    {130, 128, 125, 130, 23},
    {175, 173, 170, 176, 22},
    {220, 218, 215, 220, 23},
    {265, 263, 260, 265, 23},
    {310, 308, 305, 310, 23},
    {355, 353, 350, 356, 22},
    {400, 398, 395, 398, 24},
}};

// The period-length edits in Panel1.
struct EditGeometry {
    int left;
    int width;
};
// The left edges count from the edge of Panel1, which is 440 wide; the last edit ends at 400 + 31
// = 431. createPeriodPanel indexes this table by channel, again without a bounds check.
constexpr std::array<EditGeometry, 8> kEdits{{
    {142, 30}, {179, 30}, {215, 31}, {253, 30}, {290, 30}, {326, 31}, {363, 31}, {400, 31},
}};

// The maker's contact details on Panel12.
struct ContactRow {
    // Names the form's member that receives the label, so that one loop can fill differently named
    // fields.
    TLabel* TForm1::*label;
    const char* name;
    int left;
    int top;
    const char* text;
};
constexpr std::array<ContactRow, 6> kContacts{{
    {&TForm1::Label12, "Label12", 9, 8, "Velmorix GmbH"},
    {&TForm1::Label13, "Label13", 159, 8, "Am Messweg 7"},
    {&TForm1::Label14, "Label14", 256, 8, "01234 Quellstadt"},
    {&TForm1::Label15, "Label15", 377, 8, "Tel. +49 (0)1234 56789-0"},
    {&TForm1::Label16, "Label16", 9, 28, "info@velmorix.example"},
    {&TForm1::Label17, "Label17", 256, 28, "www.velmorix.example"},
}};

QIcon WindowIcon()
{
    // A scale with a reading head: the readout's own small picture.
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0, 64, 128));
    QPainter p(&pixmap);
    p.fillRect(3, 20, 26, 6, QColor(220, 220, 220));
    // The marks stand at x = 4, 7, 10 and so on up to 28. The step of 3 makes x even and odd in
    // turn, which alternates the heights 5 and 3.
    for (int x = 4; x < 29; x += 3)
        p.fillRect(x, 20, 1, x % 2 ? 3 : 5, Qt::black);
    p.fillRect(12, 6, 8, 12, QColor(0, 128, 0));
    // Covers rows 17 to 19: it overlaps the last row of the head and ends right above the scale,
    // which starts at row 20.
    p.fillRect(15, 17, 2, 3, Qt::black);
    return QIcon(pixmap);
}

}  // namespace

TForm1::TForm1(measure::State& state) : state_(state)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Beispiel Programm für Velmorix Typ M2/M3/M4 V1.0.209.0"));
    setWindowIcon(WindowIcon());
    resize(953, 641);
    setFont(Font("Tahoma", kWindowFontHeight, false));
    QPalette p = palette();
    p.setColor(QPalette::Window, kButtonFace);
    setPalette(p);
    setAutoFillBackground(true);

    createContactPanel();

    USB_DEVICE = new TLabel(this, Qt::AlignLeft);
    USB_DEVICE->setObjectName(QStringLiteral("USB_DEVICE"));
    USB_DEVICE->move(29, 530);
    USB_DEVICE->setFont(Font("Arial", kControlFontHeight, true));
    USB_DEVICE->setCaption(QStringLiteral("USB Gerät?"));
    SetHint(USB_DEVICE, QStringLiteral("Zeigt die Velmorix an"));

    createChannelRows();
    createPeriodPanel();

    Timer1 = new TTimer(this, 10);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    bindEvents();
    setTabOrder();
}

void TForm1::createContactPanel()
{
    Panel12 = new TPanel(this);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setGeometry(37, 15, 643, 60);
    Panel12->setColour(kButtonFace);
    for (const ContactRow& row : kContacts) {
        auto* label = new TLabel(Panel12, Qt::AlignLeft);
        label->setObjectName(QString::fromLatin1(row.name));
        label->move(row.left, row.top);
        label->setFont(Font("Tahoma", kContactFontHeight, false));
        label->setCaption(QString::fromUtf8(row.text));
        // Writes through the row's member pointer; for the first row this sets Label12.
        this->*row.label = label;
    }
    // Label16 carries the hint "Mausclick Mail schreiben", but hints are off
    // for the contact panel, so it is never shown.
}

void TForm1::createChannelRows()
{
    const QFont buttonFont = Font("Arial", kControlFontHeight, true);
    for (int ch = 0; ch < measure::kChannels; ++ch) {
        const RowGeometry& row = kRows[ch];
        const QString n = QString::number(ch + 1);

        // Each control is given the form as its parent, and Qt parents destroy their children. The
        // arrays only refer to the controls, so nothing here deletes them.
        auto* zero = new TButton(this);
        zero->setObjectName(QStringLiteral("Nullen_") + n);
        zero->setGeometry(29, row.buttonTop, 70, 23);
        zero->setFont(buttonFont);
        zero->setCaption(QStringLiteral("Nullen  ") + n);
        SetHint(zero, QStringLiteral("Nullen des Zählers"));
        Nullen_[ch] = zero;

        auto* clear = new TButton(this);
        clear->setObjectName(QStringLiteral("ce_") + n);
        clear->setGeometry(111, row.buttonTop, 30, 23);
        clear->setFont(buttonFont);
        clear->setCaption(QStringLiteral("CE"));
        SetHint(clear, QStringLiteral("Nullung wider rückgängig machen"));
        ce_[ch] = clear;

        auto* status = new TPanel(this);
        status->setObjectName(QStringLiteral("Fehler") + n);
        // Two pixels taller than the buttons and two pixels higher, so the lower edges meet: in
        // row 1, 83 + 25 = 85 + 23 = 108.
        status->setGeometry(198, row.statusTop, 25, 25);
        status->setColour(ToQColor(measure::kStatusGreen));
        status->setAccessibleName(QStringLiteral("Status ") + n);
        Fehler[ch] = status;

        auto* value = new TLabel(this, Qt::AlignRight);
        value->setObjectName(QStringLiteral("Anzeige") + n);
        value->setGeometry(415, row.valueTop, 116, 30);
        QPalette red = value->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        value->setPalette(red);
        value->setFont(Font("Arial", kValueFontHeight, true));
        value->setFontPixelHeight(kValueFontHeight);
        value->setCaption(QStringLiteral("Anzeige ") + n);
        Anzeige[ch] = value;

        auto* ref = new TButton(this);
        ref->setObjectName(QStringLiteral("ref_punkt_anfahren") + n);
        ref->setGeometry(547, row.refTop, 141, row.refHeight);
        ref->setFont(buttonFont);
        ref->setCaption(QStringLiteral("Ref") + n + u'?');
        // The button starts disabled and stays so until setRefEnabled is called with true for its
        // channel.
        ref->setEnabled(false);
        ref_punkt_anfahren[ch] = ref;
    }
}

void TForm1::createPeriodPanel()
{
    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(29, 566, 440, 45);
    Panel1->setColour(kButtonFace);

    Inkrementwert_label = new TLabel(Panel1, Qt::AlignLeft);
    Inkrementwert_label->setObjectName(QStringLiteral("Inkrementwert_label"));
    Inkrementwert_label->move(10, 17);
    Inkrementwert_label->setFont(Font("Arial", kControlFontHeight, true));
    Inkrementwert_label->setCaption(QStringLiteral("Inkrementenwert"));

    for (int ch = 0; ch < measure::kChannels; ++ch) {
        auto* edit = new TEdit(Panel1);
        edit->setObjectName(QStringLiteral("Periodenlaenge") + QString::number(ch + 1));
        edit->setGeometry(kEdits[ch].left, 15, kEdits[ch].width, 20);
        // Each edit holds a number from the start, so periodText returns "1" for a channel nobody
        // has edited or set.
        edit->setText(QStringLiteral("1"));
        SetHint(edit, ch == 0 ? QStringLiteral("Periodenlänge der Sinuskurve des Messsystems")
                              : QStringLiteral("Periodenlänge der Sinuskutfe des Messsystems"));
        Periodenlaenge[ch] = edit;
    }
}

// The lambdas capture ch by value, so each keeps its own channel after the loop has moved on; a
// captured reference would dangle.
void TForm1::bindEvents()
{
    Timer1->OnTimer = [this] { Timer1Timer(); };
    for (int ch = 0; ch < measure::kChannels; ++ch) {
        Nullen_[ch]->OnClick = [this, ch] { Nullen_Click(ch); };
        ce_[ch]->OnClick = [this, ch] { ce_Click(ch); };
        ref_punkt_anfahren[ch]->OnClick = [this, ch] { ref_punkt_anfahrenClick(ch); };
        Periodenlaenge[ch]->OnExit = [this, ch] { PeriodenlaengeExit(ch); };
        // The key is passed by reference all the way to measure, so a change made there comes back
        // to the edit that raised the event.
        Periodenlaenge[ch]->OnKeyPress = [this, ch](char16_t& key) { PeriodenlaengeKeyPress(ch, key); };
    }
}

void TForm1::setTabOrder()
{
    // The Tab key's path through the window; Panel1 hands the focus on to
    // its edits in the order 1, 8, 7, ..., 2. Labels and panels take no
    // focus, and Qt skips disabled buttons and hidden edits.
    const auto& ref = ref_punkt_anfahren;
    const auto& p = Periodenlaenge;
    // Holds each of the 24 buttons and 8 edits once. A control added to the window needs a place
    // here and a larger array size.
    const std::array<QWidget*, 32> order{
        ref[0], Nullen_[0], ce_[0], Nullen_[1], ce_[1], ref[1], ref[2], ref[3],
        Nullen_[2], ce_[2], Nullen_[3], ce_[3],
        p[0], p[7], p[6], p[5], p[4], p[3], p[2], p[1],
        ce_[7], Nullen_[7], ce_[6], Nullen_[6], ref[7], ref[6], ref[5],
        ce_[5], Nullen_[5], ce_[4], Nullen_[4], ref[4],
    };
    // Each call puts the second widget behind the first, so the pairs must be linked from front to
    // back. The QWidget:: prefix is needed because this method's own name hides the static
    // function.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// ---------------------------------------------------------------- events

bool TForm1::event(QEvent* e)
{
    // The base class handles the event first, so Qt's own activation work is done before
    // OnActivate runs.
    const bool result = QWidget::event(e);
    // The first activation sets the program up; later ones change nothing.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        // Set before the handler runs: a modal box shown during OnActivate gives the activation
        // back when it closes, and that second event must not start the set-up again.
        activated_ = true;
        if (OnActivate)
            Dispatch(OnActivate);
    }
    return result;
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // When OnClose fails, Dispatch returns false and the window stays open with its timer
    // untouched. With no OnClose bound, the close simply goes ahead.
    if (OnClose && !Dispatch(OnClose)) {
        e->ignore();
        return;
    }
    // The message loop ends with this close; no tick may follow the
    // library's USBClose.
    Timer1->setEnabled(false);
    e->accept();
}

void TForm1::changeEvent(QEvent* e)
{
    // Lets number handling follow a locale that changes while the program runs; the event still
    // goes on to the base class.
    if (e->type() == QEvent::LocaleChange)
        common::GetFormatSettings();
    QWidget::changeEvent(e);
}

void TForm1::Timer1Timer()
{
    measure::Timer1Timer(state_, *this);
}

// Receives no controls, unlike the tick: the click works on state_ alone and writes no caption
// through the window.
void TForm1::Nullen_Click(int ch)
{
    measure::Nullen_Click(state_, ch);
}

void TForm1::ce_Click(int ch)
{
    measure::ce_Click(state_, ch);
}

// Passes the window along as well, so the measurement code can change captions or enable buttons
// during the click.
void TForm1::ref_punkt_anfahrenClick(int ch)
{
    measure::ref_punkt_anfahrenClick(state_, *this, ch);
}

void TForm1::PeriodenlaengeExit(int ch)
{
    measure::PeriodenlaengeExit(state_, *this, ch);
}

void TForm1::PeriodenlaengeKeyPress(int ch, char16_t& key)
{
    measure::PeriodenlaengeKeyPress(state_, *this, ch, key);
}

// ---------------------------------------------------------------- Controls

void TForm1::setTimerEnabled(bool enabled)
{
    Timer1->setEnabled(enabled);
}

// Strings cross this interface as UTF-8, which fromStdString expects and toStdString returns;
// umlauts in another encoding would come out garbled.
void TForm1::setHeaderCaption(const std::string& caption)
{
    USB_DEVICE->setCaption(QString::fromStdString(caption));
}

// As in the other channel setters, ch runs from 0 to 7 and is not checked.
void TForm1::setValueCaption(int ch, const std::string& caption)
{
    Anzeige[ch]->setCaption(QString::fromStdString(caption));
}

// The size is in points here, whereas createChannelRows sets the first font in pixels.
void TForm1::setValueFontSize(int ch, int points)
{
    Anzeige[ch]->setFontSize(points);
}

void TForm1::setStatusColour(int ch, measure::Colour colour)
{
    TPanel* status = Fehler[ch];
    const QColor c = ToQColor(colour);
    // A repeated colour ends here and leaves both the panel and its accessible description as they
    // are.
    if (c == status->colour())
        return;
    status->setColour(c);
    // Gives screen readers the state in words. Only the exact red counts as a failure; any other
    // colour reads as in order.
    status->setAccessibleDescription(colour == measure::kStatusRed ? QStringLiteral("Fehler")
                                                                   : QStringLiteral("in Ordnung"));
}

void TForm1::setRefCaption(int ch, const std::string& caption)
{
    ref_punkt_anfahren[ch]->setCaption(QString::fromStdString(caption));
}

void TForm1::setRefEnabled(int ch, bool enabled)
{
    ref_punkt_anfahren[ch]->setEnabledState(enabled);
}

// Hiding the panel hides its edits too. If one of them has the focus, it loses it, and its
// PeriodenlaengeExit runs before this call returns, so the caller's state may change in between.
void TForm1::setPeriodPanelVisible(bool visible)
{
    Panel1->setVisibleState(visible);
}

std::string TForm1::periodText(int ch) const
{
    return Periodenlaenge[ch]->text().toStdString();
}

void TForm1::setPeriodText(int ch, const std::string& text)
{
    Periodenlaenge[ch]->setTextChecked(QString::fromStdString(text));
}

}  // namespace ui
