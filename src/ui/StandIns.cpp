/*
 * Builds a person's display name and a fixed-size avatar widget from a PayeeProfile. memberAvatar
 * returns a new AvatarView. The view decodes any avatar bytes once, in its constructor. On each
 * repaint it draws inside a rounded square: the picture cropped to fill it, or, when there is no
 * decodable picture, the first name's initial or a person symbol on the selected-surface fill. A
 * border is drawn last in every case. fullName also supplies the avatar's accessible name.
 */
#include "ui/StandIns.h"

#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {
// Fractions of the avatar's side. A 40-point avatar gets a 12-point corner radius, a 16-pixel
// initial, and a 15.2-point symbol before textStyles' symbolScale is applied.
struct AvatarMetrics {
    qreal cornerRatio = 0.3;
    qreal initialRatio = 0.4;
    qreal symbolRatio = 0.38;
    qreal borderWidth = 1;
};

class AvatarView : public QWidget {
public:
    AvatarView(const PayeeProfile &profile, int size, QWidget *parent)
        : QWidget(parent)
        , m_profile(profile)
        , m_size(size)
    {
        // The size is fixed so that no layout can stretch the square. Painting uses m_size rather
        // than the widget's rect for every coordinate.
        setFixedSize(size, size);
        setAccessibleName(StandIn::fullName(profile) + QStringLiteral(" 的头像"));
        // The bytes are decoded once here. If they are not a readable image, m_picture stays null
        // and painting falls back to the initial or the symbol.
        if (profile.avatarData)
            m_picture = QImage::fromData(*profile.avatarData);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const AvatarMetrics m;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(0, 0, m_size, m_size);
        const QPainterPath shape = Shapes::continuousRoundedRect(box, m_size * m.cornerRatio);
        painter.save();
        // The clip keeps the picture or fill inside the rounded corners. The save above lets the
        // border be drawn afterwards without it.
        painter.setClipPath(shape);
        if (!m_picture.isNull()) {
            // KeepAspectRatioByExpanding covers the whole square, and the clip trims the overflow.
            // A 200×100 picture in a 40 square scales to 80×40 and is centred at x −20, so only
            // its middle half shows.
            const QSizeF scaled =
                QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center().x() - scaled.width() / 2,
                                box.center().y() - scaled.height() / 2, scaled.width(),
                                scaled.height());
            painter.drawImage(target, m_picture);
        } else {
            painter.fillRect(box, Palette::selectedSurface());
            const QString first = m_profile.firstName;
            // An empty first name, or one made only of spaces and tabs, gets the person symbol
            // instead of a blank initial.
            const bool hasLetters = std::any_of(first.cbegin(), first.cend(), [](QChar c) {
                return c != QLatin1Char(' ') && c != QLatin1Char('\t');
            });
            if (hasLetters) {
                painter.setFont(uiFont(int(m_size * m.initialRatio), QFont::DemiBold));
                painter.setPen(Palette::accent());
                // Two code units are taken when the first is a high surrogate, so that a character
                // outside the Basic Multilingual Plane is not cut in half.
                const QString initial = first.left(first.at(0).isHighSurrogate() ? 2 : 1).toUpper();
                painter.drawText(box, Qt::AlignCenter, initial);
            } else {
                const qreal side = m_size * m.symbolRatio * textStyles().symbolScale;
                Symbol::paint(
                    &painter,
                    QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                    QStringLiteral("person.fill"), Palette::accent());
            }
        }
        // The state is restored before the border is drawn so the clip no longer applies. The
        // half-pixel inset keeps a 1-wide stroke, centred on the path, inside the widget.
        painter.restore();
        painter.setPen(QPen(Palette::border(), m.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5),
                                                       m_size * m.cornerRatio));
    }

private:
    PayeeProfile m_profile;
    int m_size;
    QImage m_picture;
};
} // namespace

namespace StandIn {
QString fullName(const PayeeProfile &profile)
{
    QStringList parts;
    // Each part goes through capitalizedName. Parts that come out empty are dropped, so a missing
    // first or last name leaves no stray space.
    for (const QString &name : {profile.firstName, profile.lastName}) {
        QString part = PayeeProfile::capitalizedName(name);
        if (!part.isEmpty())
            parts.append(std::move(part));
    }
    return parts.join(QLatin1Char(' '));
}

QWidget *memberAvatar(const PayeeProfile &profile, int size, QWidget *parent)
{
    // When a parent is given, it owns the returned widget; otherwise the caller does.
    return new AvatarView(profile, size, parent);
}
} // namespace StandIn
