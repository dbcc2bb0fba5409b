#pragma once

#include "model/Budget.h"
#include "ui/Animation.h"
#include "ui/Headings.h"
#include "ui/PageHeading.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class InteractiveSurface;
class SurfaceArrow;
class WorkspaceStore;

// What a budget's status label says.
struct BudgetStatus {
    QString text;
    QString symbol;
    PaletteRole color;

    friend bool operator==(const BudgetStatus &, const BudgetStatus &) = default;
};

// Archived, else accepting claims, else ended early, else past its deadline.
[[nodiscard]] BudgetStatus budgetStatus(const Budget &budget);

// What a budget's card or tile, one button named after the budget, is heard
// saying beyond its name: the tag in its corner when it shows one, then its
// status and its deadline ("已完成，已截止，截止 …").
[[nodiscard]] QString budgetCardDescription(const Budget &budget,
                                            const std::optional<QString> &tag = std::nullopt);

struct BudgetStatusLabelMetrics {
    int fontPixelSize = 12;
};

// "接受申请中" with a check mark in the accent, or a lock with why the budget
// no longer takes claims.
class BudgetStatusLabel : public SymbolLabel {
    Q_OBJECT

public:
    explicit BudgetStatusLabel(const Budget &budget, QWidget *parent = nullptr);

    [[nodiscard]] static const BudgetStatusLabelMetrics &metrics();
    [[nodiscard]] const BudgetStatus &status() const { return m_status; }

private:
    BudgetStatus m_status;
};

struct CardTagMetrics {
    int height = 20;
    int horizontalPadding = 9;
    int spacing = 4;
    int symbolPixelSize = 9;
    int textPixelSize = 11;
    qreal newFillOpacity = 0.12;
    qreal newStrokeOpacity = 0.35;
    qreal strokeWidth = 1;
    // Tags grow in from this scale as they fade in.
    qreal enteringScale = 0.8;
};

// A small capsule in a card's corner: a check mark and a text in white on a
// coloured fill ("done"), or a sparkle and a text in the accent on a pale
// accent fill ("new"). One accessible element named by its text.
class CardTag : public QWidget {
    Q_OBJECT

public:
    enum class Kind { done, fresh };

    CardTag(Kind kind, const QString &text, ColorSource color, QWidget *parent = nullptr);

    [[nodiscard]] static const CardTagMetrics &metrics();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString text() const { return m_text; }
    // How far in it is (0 to 1): drawn at that opacity, scaled from 0.8 up.
    void setPresence(qreal presence);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont textFont() const;
    [[nodiscard]] QFont symbolFont() const;

    Kind m_kind;
    QString m_text;
    ColorSource m_color;
    qreal m_presence = 1;
};

// A done tag: white check mark and text on `color`.
[[nodiscard]] CardTag *makeDoneTag(const QString &text, ColorSource color,
                                   QWidget *parent = nullptr);
// The "new" tag in the accent.
[[nodiscard]] CardTag *makeNewTag(const QString &text, QWidget *parent = nullptr);

// The corner of a card: the arrow of a clickable card, or over its place a
// done tag (when there is a tag) or the "新" tag (when the card is new). The
// arrow keeps its space when hidden, so cards line up either way. Tags fade
// and grow in and out.
class CardCorner : public QWidget {
    Q_OBJECT

public:
    CardCorner(std::optional<QString> tag, ColorSource color, bool showsArrow, bool isNew,
               QWidget *parent = nullptr);

    void setTag(std::optional<QString> tag);
    void setNew(bool isNew);

    [[nodiscard]] bool isArrowShown() const;
    // The text of the tag the corner shows: the done tag's, else "新" on a
    // new card; none when it shows the arrow or nothing.
    [[nodiscard]] std::optional<QString> tagText() const;
    [[nodiscard]] SurfaceArrow *arrow() const { return m_arrow; }
    // The tag shown (or leaving) now; none when there is none.
    [[nodiscard]] CardTag *tag() const { return m_tagWidget; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void place();

    std::optional<QString> m_tag;
    ColorSource m_color;
    bool m_showsArrow;
    bool m_isNew;
    SurfaceArrow *m_arrow;
    QPointer<CardTag> m_tagWidget;
    QPointer<CardTag> m_leaving;
    Animation m_presence;
};

struct SelectionHighlightMetrics {
    qreal fillOpacity = 0.045;
    qreal borderOpacity = 0.7;
    qreal borderWidth = 1.5;
    // The keyboard ring of the card under the highlight: a line of its own
    // inside the border, apart from it by a gap.
    qreal focusGap = 2;
    qreal focusWidth = 2;
};

// The accent wash and inner border over a new or selected card. Takes no
// clicks; fades in and out.
class SelectionHighlight : public QWidget {
    Q_OBJECT

public:
    SelectionHighlight(qreal cornerRadius, QWidget *parent);

    [[nodiscard]] static const SelectionHighlightMetrics &metrics();

    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The clickable card the highlight lies over. Its own keyboard ring is
    // an accent line along its edge, which the highlight's border hides:
    // while the card shows keyboard focus, the highlight draws the ring
    // again as a second line inside its border.
    void setSurface(InteractiveSurface *surface);
    // Whether it draws that ring now.
    [[nodiscard]] bool showsFocus() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal m_radius;
    bool m_selected = false;
    Animation m_opacity;
    QPointer<InteractiveSurface> m_surface;
};

struct BudgetTileMetrics {
    int padding = 14;
    int spacing = 8;
    int namePixelSize = 14;
    int detailPixelSize = 13;
    int schedulePixelSize = 12;
    qreal cornerRadius = 12;
    qreal fillOpacity = 0.6;
    qreal borderWidth = 1;
};

struct BudgetTileArguments {
    QString name;
    Budget budget;
    // Present: the whole tile is a button that runs it.
    std::function<void()> open;
    bool showsSchedule = false;
    std::optional<QString> tag;
    bool isNew = false;
    // The screen's own content between status and schedule; may be none.
    std::function<QWidget *(QWidget *parent)> detail;
};

// One budget as a tile: its name and corner, its status, the screen's
// detail and, at the bottom, its deadline. A tile with an open action is a
// raised clickable surface named after the budget.
class BudgetTile : public QWidget {
    Q_OBJECT

public:
    explicit BudgetTile(BudgetTileArguments arguments, QWidget *parent = nullptr);

    [[nodiscard]] static const BudgetTileMetrics &metrics();

    [[nodiscard]] const Budget &budget() const { return m_arguments.budget; }
    // The button of a tile that opens; none otherwise.
    [[nodiscard]] InteractiveSurface *button() const { return m_button; }
    [[nodiscard]] CardCorner *corner() const { return m_corner; }
    // The highlight of a new tile; none on the others.
    [[nodiscard]] SelectionHighlight *highlight() const { return m_highlight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void paintFace(QWidget *face);

    BudgetTileArguments m_arguments;
    InteractiveSurface *m_button = nullptr;
    CardCorner *m_corner = nullptr;
    SelectionHighlight *m_highlight = nullptr;
};

struct BudgetTileGridMetrics {
    int spacing = 12;
};

// Tiles two by two, in the given order; both tiles of a row are as tall as
// the taller. A last tile on its own takes half the row.
class BudgetTileGrid : public QWidget {
    Q_OBJECT

public:
    using TileBuilder = std::function<QWidget *(const Budget &budget, QWidget *parent)>;

    BudgetTileGrid(const QList<Budget> &budgets, const TileBuilder &tile,
                   QWidget *parent = nullptr);

    [[nodiscard]] static const BudgetTileGridMetrics &metrics();

    [[nodiscard]] int rowCount() const { return m_rows; }

private:
    int m_rows = 0;
};

struct BudgetCardHeaderMetrics {
    int spacing = 12;
    int namePixelSize = 16;
};

// The first row of a budget card: name, status and corner (arrow on).
class BudgetCardHeader : public QWidget {
    Q_OBJECT

public:
    BudgetCardHeader(const Budget &budget, std::optional<QString> tag, bool isNew,
                     QWidget *parent = nullptr);

    [[nodiscard]] static const BudgetCardHeaderMetrics &metrics();
    [[nodiscard]] CardCorner *corner() const { return m_corner; }

private:
    CardCorner *m_corner;
};

// The first row of a budget group's card: the group's name in the group
// tint and a corner whose tag is in the group tint too.
class BudgetGroupHeader : public QWidget {
    Q_OBJECT

public:
    BudgetGroupHeader(const QString &name, std::optional<QString> tag, bool showsArrow,
                      QWidget *parent = nullptr);

    [[nodiscard]] CardCorner *corner() const { return m_corner; }

private:
    CardCorner *m_corner;
};

// The title of a budget's page and the notes under it: a budget in a group
// loses the "<group> · " prefix of its name and gets the group as a note.
[[nodiscard]] std::pair<QString, QList<HeadingNote>>
budgetHeadingTitle(const Budget &budget, const WorkspaceStore &store);

// The heading of a page that shows one batch in place of its list of
// batches: the batch's title and notes with a way back to `pageTitle`, or
// the page's own title when the batch is gone.
[[nodiscard]] PageHeadingArguments batchPageHeading(const QString &pageTitle,
                                                    std::function<void()> back,
                                                    const std::optional<Budget> &batch,
                                                    const WorkspaceStore &store);
