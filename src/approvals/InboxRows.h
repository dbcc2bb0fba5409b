#pragma once

#include "approvals/ClaimPicks.h"
#include "model/Claim.h"
#include "model/Decimal.h"
#include "model/PayeeProfile.h"
#include "ui/Animation.h"
#include "ui/MemberAvatar.h"
#include "ui/PaintedListView.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QMetaType>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>

class MemberAvatar;
class WorkspaceStore;

// Switching selection mode on and off: check boxes and the bulk bar move over
// this long (ease in and out).
inline constexpr int selectionSwitchMs = 200;

// Everything one inbox or history row shows, worked out when the list or the
// store changes, never while painting.
struct InboxRow {
    QUuid id;
    QUuid claimID;
    PayeeProfile avatarProfile;
    QString name;
    QString category;
    // The review hint.
    bool flagged = false;
    std::optional<ClaimStatus> badge;
    QString budgetName;
    std::optional<QString> groupName;
    QString dateText;
    QString dateHelp;
    // The latest submission, whose texts the model writes when a row is
    // read (only visible rows are), not for every row of a long queue.
    std::optional<Date> submitted;
    // A review decision's time, shown instead ("审核于 …").
    std::optional<Date> reviewed;
    // The effective HKD amount; its text is written when the row is read.
    Decimal amount;
    QString amountText;
    // Page state.
    bool selecting = false;
    bool checked = false;
    bool selected = false;
    // The last row has no divider beneath it.
    bool last = false;

    // The check box's accessible name, and what it reads out after it.
    [[nodiscard]] QString toggleName() const;
    [[nodiscard]] QString toggleValue() const;
    // The row's button as assistive technology hears it: every text the row
    // shows, in reading order (call on a row with its texts written out).
    [[nodiscard]] QString accessibleName() const;
    // The row with its date and amount texts written out.
    [[nodiscard]] InboxRow withTexts() const;
};
Q_DECLARE_METATYPE(InboxRow)

// What a caller may set instead of the texts derived from the claim (the
// review history fills these from its record).
struct InboxRowTexts {
    std::optional<QString> budgetName;
    std::optional<QString> groupName;
    std::optional<QString> dateText;
    std::optional<QString> dateHelp;
    std::optional<ClaimStatus> badge;
};

// Builds the rows of a list of claims. Lookups (people, budget names) are
// made once per call, so one call per store change is all a list needs.
class InboxRowBuilder {
public:
    explicit InboxRowBuilder(const WorkspaceStore &store);
    [[nodiscard]] InboxRow row(const QUuid &id, const Claim &claim, bool flagged,
                               const InboxRowTexts &texts = {});

private:
    const WorkspaceStore &m_store;
    QHash<QUuid, PayeeProfile> m_profiles;
    struct BudgetTexts {
        QString budgetName;
        std::optional<QString> groupName;
    };
    QHash<QUuid, BudgetTexts> m_budgets;
};

struct InboxRowMetrics {
    int listInset = 12;
    int padding = 10;
    int spacing = 10;
    int lineSpacing = 4;
    int metaSpacing = 8;
    // The least room between the budget label and the date, besides the
    // spacing on either side of it.
    int metaSpacerMinimum = 4;
    int avatarSize = 32;
    int columnSpacing = 4;
    QSize toggleSize{32, 40};
    int toggleSymbolSize = 20;
    qreal cornerRadius = 10;
    qreal selectedTint = 0.08;
    qreal hoverTint = 0.035;
    qreal pressedTint = 0.08;
    qreal focusRingWidth = 1;
    int namePixelSize = 13;
    int calloutPixelSize = 12;
    int captionPixelSize = 11;
    int budgetLabelPixelSize = 11;
    int flagPixelSize = 13;
    int dividerInset = 12;
    int selectingDividerInset = 44;
    int minimumNameGap = 6;
};

// Makes the row of one claim of a list.
using InboxRowMaker = std::function<InboxRow(const Claim &)>;

// The rows of one list; the page sets them whole, either made or as the
// claims they stand for, each row then made the first time it is read (only
// visible rows are), not for every claim of a long queue.
class InboxRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { RowRole = Qt::UserRole + 1, IDRole };

    explicit InboxRowModel(QObject *parent = nullptr);

    void setRows(QList<InboxRow> rows);
    // A row for each claim, its id the claim's.
    void setClaims(ClaimPicks claims, InboxRowMaker make);
    // Every row, made and with the page state.
    [[nodiscard]] const QList<InboxRow> &rows() const;
    [[nodiscard]] QUuid idAt(int row) const { return m_ids.at(row); }
    [[nodiscard]] QUuid claimIDAt(int row) const { return m_claimIDs.at(row); }
    // The claims set by setClaims (none after setRows).
    [[nodiscard]] const ClaimPicks &claims() const { return m_claims; }
    [[nodiscard]] int rowOf(const QUuid &id) const;
    // Changes the page state the rows show.
    void setState(bool selecting, const QSet<QUuid> &checked, const std::optional<QUuid> &selected);
    [[nodiscard]] bool isSelecting() const { return m_selecting; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

signals:
    void selectingChanged(bool selecting);

private:
    // The row with the page state, made if need be.
    [[nodiscard]] InboxRow rowAt(int row) const;
    void reset();

    QList<InboxRow> m_made;
    ClaimPicks m_claims;
    InboxRowMaker m_make;
    // Rows of claims made so far, by position.
    mutable QHash<int, InboxRow> m_lazy;
    mutable QList<InboxRow> m_all;
    mutable bool m_allValid = false;
    QList<QUuid> m_ids;
    QList<QUuid> m_claimIDs;
    // Made once the rows are looked up more than a few times.
    mutable QHash<QUuid, int> m_rowOf;
    mutable int m_lookups = 0;
    static constexpr int rowLookupsBeforeIndex = 8;
    bool m_selecting = false;
    QSet<QUuid> m_checked;
    std::optional<QUuid> m_selected;
};

// Paints an InboxRow: the check box in selection mode, then the avatar, the
// name with the hint, badge and amount, the category, and the budget labels
// with the date.
class InboxRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit InboxRowDelegate(QAbstractItemView *view);

    // Drops every row's kept texts and picture, so the next paint lays each
    // row out afresh.
    static void forgetPaintedRows();

    [[nodiscard]] static const InboxRowMetrics &metrics();

    struct Layout {
        QRectF toggle;
        QRectF surface;
        QRectF avatar;
        QRectF details;
        QRectF flag;
        QRectF badge;
        QRectF amount;
        QRectF date;
    };
    [[nodiscard]] static Layout layout(const InboxRow &row, const QRect &rect);
    // As above, with the amount's width already measured.
    [[nodiscard]] static Layout layout(const InboxRow &row, const QRect &rect, qreal amountWidth);
    [[nodiscard]] static int rowHeight();

    // The third line's texts as drawn in `width`: the budget label keeps its
    // name first; the group label and the date share what it leaves, each
    // elided where it must be, the date never cut to nothing. The date stands
    // at the line's end, at least dateGap() after the budget label.
    struct MetaLine {
        QString group;
        qreal groupWidth = 0;
        QString budget;
        qreal budgetWidth = 0;
        QString date;
        qreal dateWidth = 0;
    };
    [[nodiscard]] static MetaLine metaLine(const InboxRow &row, qreal width);
    [[nodiscard]] static qreal dateGap();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // A row's texts as last fitted: painting the same row again at the same
    // width measures nothing. Kept while what the row shows stays the same.
    struct Fitted {
        QString name;
        QString category;
        QString budgetName;
        std::optional<QString> groupName;
        QString dateText;
        QString amountText;
        bool flagged = false;
        std::optional<ClaimStatus> badge;
        // The avatar's letter.
        QString firstName;
        qreal amountWidth = 0;
        int nameWidth = -1;
        QString shownName;
        int categoryWidth = -1;
        QString shownCategory;
        qreal metaWidth = -1;
        MetaLine meta;
    };
    [[nodiscard]] Fitted &fittedFor(const InboxRow &row) const;
    // Everything but the divider, in `rect`.
    // How the row's surface is being touched: the keyboard's ring only;
    // the pointer's and a press's tint go over the painted row.
    struct Touch {
        bool focused = false;
    };
    void paintContent(QPainter *painter, const QRect &rect, const InboxRow &row, Fitted &fitted,
                      qreal presence, Touch touch) const;
    // What a row's picture shows besides its texts.
    struct PictureKey {
        QSize size;
        qreal ratio = 1;
        bool selected = false;
        bool focused = false;
        bool checked = false;
        bool selecting = false;
        bool boxesIn = false;
        bool dividerAbove = false;
        // What the avatar shows.
        QString avatarFace;
        std::array<QRgb, 5> colors{};
        bool operator==(const PictureKey &) const = default;
    };
    struct Picture {
        PictureKey key;
        QPixmap picture;
    };
    [[nodiscard]] MemberAvatar *avatarFor(const PayeeProfile &profile) const;

    // The rows' fitted texts and pictures, kept for the application's
    // life: the approval page built anew over the same claims (a page
    // switch away and back) copies the rows it painted before.
    struct KeptRows {
        QHash<QUuid, Fitted> fitted;
        QHash<QUuid, Picture> pictures;
    };
    static KeptRows &kept();

    QPointer<QAbstractItemView> m_view;
    mutable PaintedAvatars m_avatars;
};

// The list of rows. A click on a row (or its check box) reports the row's
// id; the page decides whether that opens or toggles. Return, Enter and
// Space press the current row; assistive technology sees each row with its
// check box (in selection mode) and its hint mark.
class InboxRowView : public PaintedListView {
    Q_OBJECT

public:
    explicit InboxRowView(QWidget *parent = nullptr);

    void setRowModel(InboxRowModel *model);
    [[nodiscard]] InboxRowModel *rowModel() const { return m_model; }
    // As a click on the row would.
    void activateRow(int row);
    // How far the rows' check boxes have come in (0 out, 1 in).
    [[nodiscard]] qreal checkBoxPresence() const;
    // The row held down by the mouse or the space key; -1 for none.
    [[nodiscard]] int pressedRow() const { return surfaces()->pressed().row; }
    // Gives the list the focus on `row`, the ring shown when `reason` is a
    // keyboard one.
    void focusRow(int row, Qt::FocusReason reason) { focusSurface({row}, reason); }

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    // In selection mode a row is the check box it carries: ticked or not,
    // told by its state and described "已勾选" or "未勾选".
    [[nodiscard]] PaintedRowState accessibleRowState(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;
    [[nodiscard]] bool isAccessibleRowSelected(const QModelIndex &index) const override;

signals:
    void rowActivated(const QUuid &id);

protected:
    void activate(Key key) override;

private:
    // Tells assistive technology that the tick of `row` flipped.
    void tellChecked(int row);

    InboxRowModel *m_model = nullptr;
    Animation *m_checkBoxes;
};
