#include "controlview.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "bevelbuttonwidget.h"
#include "labelwidget.h"
#include "platform/ui/bevelbutton.h"
#include "platform/ui/checkbox.h"
#include "platform/ui/containercontrol.h"
#include "platform/ui/progressbar.h"
#include "platform/ui/pushbutton.h"
#include "platform/ui/rectangle.h"
#include "platform/ui/slider.h"
#include "platform/ui/statictext.h"
#include "progressbarwidget.h"
#include "rectanglewidget.h"

namespace platform::qt {

namespace {

QColor ToQt(Color color) { return QColor(color.Red(), color.Green(), color.Blue()); }

const QStringList& SystemFaces()
{
    static const QStringList faces = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                      QStringLiteral("Helvetica"), QStringLiteral("Arial")};
    return faces;
}

QFont FontOf(const TextControl& control)
{
    // "System" keeps the size of the platform's UI font, in a face of Helvetica's metrics
    // where one is installed: the layouts were drawn for those widths, and the wider common
    // sans faces cut the beat numbers and captions.
    QFont font = QApplication::font();
    if (control.TextFont().empty() || control.TextFont() == "System")
        font.setFamilies(SystemFaces());
    else
        font.setFamily(QString::fromStdString(control.TextFont()));
    // The layouts were drawn with 1 point = 1 pixel, whatever their unit says.
    if (control.TextSize() > 0) font.setPixelSize(control.TextSize());
    font.setBold(control.Bold());
    font.setItalic(control.Italic());
    font.setUnderline(control.Underline());
    return font;
}

// Qt buttons read "&" as a mnemonic; a caption shows it as it stands.
QString Caption(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A centred label is centred both ways, so the beat number stays in the middle of its panel
// however large the full-screen view is made.
Qt::Alignment AlignmentOf(int textAlign)
{
    switch (textAlign) {
    case 1:
        return Qt::AlignCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Runs f on the control while keeping it alive, so a handler that drops the control's window
// cannot pull it away from under the call; nothing when it has gone already.
template <class C, class F>
auto Guarded(C& control, F f)
{
    return [weak = control.weak_from_this(), f] {
        if (const auto keep = weak.lock()) f(static_cast<C&>(*keep));
    };
}

}  // namespace

ControlView::ControlView(RectControl& control, QWidget* parent) : m_control(control)
{
    m_widget = Make(parent);
    m_widget->setObjectName(QString::fromStdString(control.Name()));
    ApplyAll();
}

ControlView::~ControlView()
{
    if (!m_widget) return;
    QObject::disconnect(m_widget, nullptr, nullptr, nullptr);
    if (auto* label = dynamic_cast<LabelWidget*>(m_widget.data())) label->Detach();
    m_widget->hide();
    // Later: the control may go inside a signal of its own widget.
    m_widget->deleteLater();
}

QWidget* ControlView::Make(QWidget* parent)
{
    RectControl* control = &m_control;
    if (auto* model = dynamic_cast<PushButton*>(control)) {
        auto* button = new QPushButton(parent);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button,
                         Guarded(*model, [](PushButton& b) { b.UserClick(); }));
        return button;
    }
    if (auto* model = dynamic_cast<BevelButton*>(control)) {
        auto* button = new BevelButtonWidget(parent);
        QObject::connect(button, &QAbstractButton::clicked, button,
                         Guarded(*model, [this](BevelButton& b) {
                             b.UserClick();
                             ApplyValue();
                         }));
        return button;
    }
    if (auto* model = dynamic_cast<CheckBox*>(control)) {
        auto* box = new QCheckBox(parent);
        QObject::connect(box, &QAbstractButton::clicked, box, Guarded(*model, [this](CheckBox& c) {
                             c.UserClick();
                             // Qt ticked it itself; the model says what it shows.
                             ApplyValue();
                         }));
        return box;
    }
    if (auto* model = dynamic_cast<Slider*>(control)) {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        QObject::connect(slider, &QSlider::valueChanged, slider,
                         [this, weak = model->weak_from_this()](int v) {
                             const auto keep = weak.lock();
                             if (!keep || m_syncing) return;
                             static_cast<Slider&>(*keep).UserSetValue(v);
                             // The model may have refused or clamped the value.
                             ApplyValue();
                         });
        return slider;
    }
    if (auto* model = dynamic_cast<StaticText*>(control)) return new LabelWidget(*model, parent);
    if (dynamic_cast<Rectangle*>(control)) return new RectangleWidget(parent);
    if (dynamic_cast<ProgressBar*>(control)) return new ProgressBarWidget(parent);
    // A container, or a control this backend has no look for: a plain area.
    return new QWidget(parent);
}

void ControlView::SetParentWidget(QWidget* parent)
{
    if (!m_widget || m_widget->parentWidget() == parent) return;
    m_widget->setParent(parent);
    ApplyGeometry();
    m_widget->setVisible(m_control.Visible());
}

void ControlView::ApplyAll()
{
    ApplyGeometry();
    ApplyFocus();
    ApplyText();
    ApplyValue();
    for (Property p :
         {Property::Enabled, Property::HelpTag, Property::FillColor, Property::Visible})
        Apply(p);
}

void ControlView::Apply(Property property)
{
    if (!m_widget) return;
    switch (property) {
    case Property::Left:
    case Property::Top:
    case Property::Width:
    case Property::Height:
        ApplyGeometry();
        break;
    case Property::Visible:
        m_widget->setVisible(m_control.Visible());
        break;
    case Property::Enabled:
        m_widget->setEnabled(m_control.Enabled());
        break;
    case Property::HelpTag:
        m_widget->setToolTip(QString::fromStdString(m_control.HelpTag()));
        break;
    case Property::TabStop:
    case Property::AcceptFocus:
        ApplyFocus();
        break;
    case Property::Caption:
    case Property::Text:
        ApplyCaption();
        break;
    case Property::TextColor:
    case Property::TextFont:
    case Property::TextSize:
    case Property::TextUnit:
    case Property::Bold:
    case Property::Italic:
    case Property::Underline:
    case Property::TextAlign:
    case Property::Multiline:
        ApplyText();
        break;
    case Property::Value:
    case Property::Minimum:
    case Property::Maximum:
    case Property::LineStep:
    case Property::PageStep:
    case Property::LiveScroll:
    case Property::State:
    case Property::ButtonType:
        ApplyValue();
        break;
    case Property::FillColor:
    case Property::BorderWidth:
    case Property::TopLeftColor:
    case Property::BottomRightColor:
        if (auto* model = dynamic_cast<Rectangle*>(&m_control))
            static_cast<RectangleWidget*>(m_widget.data())
                ->SetLook(ToQt(model->FillColor()), model->BorderWidth(),
                          ToQt(model->TopLeftColor()), ToQt(model->BottomRightColor()));
        break;
    default:
        break;
    }
}

void ControlView::ApplyGeometry()
{
    if (!m_widget) return;
    // Positions are in the owner's coordinates even for a control lying on another one.
    int x = m_control.Left();
    int y = m_control.Top();
    if (const RectControl* parent = m_control.Parent()) {
        x -= parent->Left();
        y -= parent->Top();
    }
    // Fixed at the model's size, so a widget whose text changes asks its parent for no new
    // layout: a posted request, and a turn of the loop, on every beat.
    m_widget->setFixedSize(std::max(0, m_control.Width()), std::max(0, m_control.Height()));
    m_widget->move(x, y);
}

void ControlView::ApplyFocus()
{
    if (!m_widget) return;
    // Only sliders take focus (arrows move them). Keys with text go to the window's key
    // handler whatever has focus, so no button is pressed by the space bar as well.
    const bool takes =
        dynamic_cast<Slider*>(&m_control) && m_control.TabStop() && m_control.AcceptFocus();
    m_widget->setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
}

void ControlView::ApplyText()
{
    if (!m_widget) return;
    auto* text = dynamic_cast<TextControl*>(&m_control);
    if (!text) return;
    m_widget->setFont(FontOf(*text));
    if (auto* model = dynamic_cast<BevelButton*>(text)) {
        static_cast<BevelButtonWidget*>(m_widget.data())->SetTextColor(ToQt(model->TextColor()));
    } else if (auto* model = dynamic_cast<StaticText*>(text)) {
        auto* label = static_cast<LabelWidget*>(m_widget.data());
        label->setAlignment(AlignmentOf(model->TextAlign()));
        label->setWordWrap(model->Multiline());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQt(model->TextColor()));
        label->setPalette(palette);
    }
    ApplyCaption();
}

// Only the words: a beat changes the number's text and nothing else of its look.
void ControlView::ApplyCaption()
{
    if (!m_widget) return;
    if (auto* model = dynamic_cast<PushButton*>(&m_control))
        static_cast<QPushButton*>(m_widget.data())->setText(Caption(model->Caption()));
    else if (auto* model = dynamic_cast<BevelButton*>(&m_control))
        static_cast<BevelButtonWidget*>(m_widget.data())
            ->SetCaption(QString::fromStdString(model->Caption()));
    else if (auto* model = dynamic_cast<CheckBox*>(&m_control))
        static_cast<QCheckBox*>(m_widget.data())->setText(Caption(model->Caption()));
    else if (auto* model = dynamic_cast<StaticText*>(&m_control))
        static_cast<LabelWidget*>(m_widget.data())->setText(QString::fromStdString(model->Text()));
}

void ControlView::ApplyValue()
{
    if (!m_widget) return;
    m_syncing = true;
    const QSignalBlocker blocker(m_widget);
    if (auto* model = dynamic_cast<Slider*>(&m_control)) {
        auto* slider = static_cast<QSlider*>(m_widget.data());
        slider->setRange(model->Minimum(), std::max(model->Minimum(), model->Maximum()));
        slider->setValue(model->Value());
        slider->setSingleStep(model->LineStep());
        slider->setPageStep(model->PageStep());
        slider->setTracking(model->LiveScroll());
    } else if (auto* model = dynamic_cast<ProgressBar*>(&m_control)) {
        static_cast<ProgressBarWidget*>(m_widget.data())
            ->SetProgress(model->Value(), model->Maximum());
    } else if (auto* model = dynamic_cast<CheckBox*>(&m_control)) {
        auto* box = static_cast<QCheckBox*>(m_widget.data());
        box->setTristate(model->State() == 2);
        box->setCheckState(model->State() == 2   ? Qt::PartiallyChecked
                           : model->State() == 1 ? Qt::Checked
                                                 : Qt::Unchecked);
    } else if (auto* model = dynamic_cast<BevelButton*>(&m_control)) {
        static_cast<BevelButtonWidget*>(m_widget.data())
            ->SetOn(model->ButtonType() == 1 && model->Value());
    }
    m_syncing = false;
}

}  // namespace platform::qt
