#pragma once

#include "model/PayeeProfile.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QAbstractItemView;
class QPainter;

struct MemberAvatarMetrics {
    // Fractions of the avatar's side.
    qreal cornerRadius = 0.3;
    qreal initialSize = 0.4;
    qreal symbolSize = 0.38;
    qreal borderWidth = 1;
};

// One person's avatar as a rounded square. It shows the picture held in the
// profile itself; failing that, the picture stored on the backend under the
// profile's storage key (fetched through the AvatarFileSource installed
// around it); failing both, the first letter of the first name, or a person
// symbol when the first name is blank. Errors of any kind just leave the
// placeholder; nothing is shown or logged.
class MemberAvatar : public QWidget {
    Q_OBJECT

public:
    enum class Shows { picture, initial, symbol };

    MemberAvatar(const PayeeProfile &profile, qreal size, QWidget *parent = nullptr);

    [[nodiscard]] static const MemberAvatarMetrics &metrics();

    [[nodiscard]] const PayeeProfile &profile() const { return m_profile; }
    // A new storage key drops the fetched picture at once and fetches anew;
    // new picture bytes alone are shown without fetching, and bytes the
    // profile no longer brings are fetched by their key.
    void setProfile(const PayeeProfile &profile);
    [[nodiscard]] qreal avatarSize() const { return m_size; }
    void setAvatarSize(qreal size);

    [[nodiscard]] Shows shows() const;
    // The letter drawn on the placeholder; empty when the symbol is drawn.
    [[nodiscard]] QString initial() const;
    // The picture fetched for the current storage key, if one arrived.
    [[nodiscard]] const std::optional<QByteArray> &remoteData() const { return m_remoteData; }
    // The source gave nothing for the current storage key (the backend
    // refused it, or could not be reached).
    [[nodiscard]] bool fetchRefused() const { return m_fetchRefused; }
    // Asks the source once more for a picture it did not give, as a widget
    // made anew would: when a kept pane shows again, after a refresh of the
    // workspace. Nothing while a fetch runs or after one brought bytes.
    void askAgainIfRefused();
    // askAgainIfRefused() for every avatar under `root`, in its sheets too.
    static void askAgainIfRefused(const QWidget *root);

    QSize sizeHint() const override;

    // Draws the avatar as it shows, its top left corner at `origin`, on a
    // painter of another device: how list delegates draw it without
    // rendering the widget.
    void paintAvatar(QPainter &painter, const QPointF &origin) const;
    // Names what the avatar shows (its letter, or the picture it decoded):
    // equal keys paint alike in the same colours and size.
    [[nodiscard]] QString faceKey() const;

signals:
    // A fetch for the current storage key finished (with or without bytes).
    void fetchFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void restartFetch();
    // The decoded picture for the bytes in effect, at the pixel size drawn;
    // null when there are none or they are not a picture.
    [[nodiscard]] const QImage &picture() const;
    // The avatar drawn at the origin of `painter`, and kept drawn for
    // device pixel `ratio`.
    void paintFace(QPainter &painter, const QPointF &origin) const;
    [[nodiscard]] QPixmap renderedFace(qreal ratio) const;

    PayeeProfile m_profile;
    qreal m_size;
    std::optional<QByteArray> m_remoteData;
    // Counts fetches, so that a late answer for an earlier key is dropped.
    quint64 m_fetchGeneration = 0;
    bool m_fetchStarted = false;
    // The source was asked for the current key (the profile brought no
    // bytes of its own).
    bool m_fetchSent = false;
    bool m_fetchRefused = false;

    mutable QByteArray m_decodedFrom;
    mutable int m_decodedSide = 0;
    mutable QImage m_decoded;
};

// The avatars a painting delegate draws its rows with: one per payee, kept
// off screen but shown, so each fetches a picture kept on the backend; a
// finished fetch repaints the view. Beyond `limit` payees it starts over.
// The avatars belong to the view's viewport.
class PaintedAvatars {
public:
    PaintedAvatars(QAbstractItemView *view, int size, int limit = 256);

    [[nodiscard]] MemberAvatar *avatarFor(const PayeeProfile &profile);

private:
    QPointer<QAbstractItemView> m_view;
    int m_size;
    int m_limit;
    QHash<QUuid, MemberAvatar *> m_avatars;
};
