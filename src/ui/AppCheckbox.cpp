/*
 * Makes a check box from a checkable InteractiveSurface: a MemberSelectionIndicator and a wrapping
 * label laid out in one row. sync keeps the indicator, the surface's selected look and the
 * accessibility state in step with the checked state. It runs once in the constructor and again on
 * each toggle.
 */
#include "ui/AppCheckbox.h"

#include "ui/MemberIdentity.h"
#include "ui/PaletteLabel.h"

#include <QHBoxLayout>

AppCheckbox::AppCheckbox(const QString &label, bool checked, QWidget *parent)
    : InteractiveSurface(metrics().cornerRadius, false, parent)
{
    const AppCheckboxMetrics &m = metrics();
    setCheckable(true);
    setChecked(checked);
    setText(label);

    m_indicator =
        new MemberSelectionIndicator(checked, false, roleColor(PaletteRole::accent), this);
    m_label = new PaletteLabel(label, roleColor(PaletteRole::primaryText), uiFont(m.fontPixelSize),
                               TextWrap::wrap, this);
    // The label lets mouse events through, so a click on the text reaches the row and toggles it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, m.trailingPadding, 0);
    row->setSpacing(m.spacing);
    row->addWidget(m_indicator, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    setMinimumHeight(m.minimumHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    connect(this, &QAbstractButton::toggled, this, &AppCheckbox::sync);
    sync(checked);
}

const AppCheckboxMetrics &AppCheckbox::metrics()
{
    // Built once and shared by all check boxes. This is why the base class constructor can read
    // the corner radius before any members exist.
    static const AppCheckboxMetrics m;
    return m;
}

void AppCheckbox::sync(bool checked)
{
    m_indicator->setState(checked, false);
    setSelected(checked);
    // Only the checked flag is marked as changed, so assistive tools are told to re-read just the
    // checked state.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}
