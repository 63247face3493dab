#pragma once

// A small circular popup menu: the items sit on a ring between an inner and
// an outer radius around the point where the menu pops up, the first item at
// the top and the others clockwise. Releasing the button on an item hides the
// menu and calls the slot bound to the item. A click outside the ring or
// Escape hides it without a choice; a release in the inner circle (where the
// menu opened) keeps it open. aboutToHide() is emitted once on every way the
// menu goes away after it was shown.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

class LxPieMenu : public QWidget
{
    Q_OBJECT

public:
    // The menu is a popup window of its parent; name becomes its object name.
    LxPieMenu(const QString &title, QWidget *parent = nullptr, const QString &name = QString(),
              int innerRadius = 15, int outerRadius = 90);
    ~LxPieMenu() override;

    // Binds the item to a slot given with SLOT() (or as its plain
    // signature, "resetView()"). index -1 appends; returns the item's index.
    int insertItem(const QString &text, QObject *receiver, const char *member, int index = -1);
    int count() const { return m_items.size(); }
    QString itemText(int index) const;

    QString title() const { return m_title; }
    int innerRadius() const { return m_innerRadius; }
    int outerRadius() const { return m_outerRadius; }
    void setInnerRadius(int radius);
    void setOuterRadius(int radius);

    // Shows the menu centred on a global position.
    void popup(const QPoint &globalPos);

    // The item under a point in the menu's own coordinates, or -1.
    int itemAt(const QPoint &pos) const;
    // The middle of an item on the ring, in the menu's own coordinates.
    QPoint itemCenter(int index) const;

    // Hides the menu and calls the item's slot.
    void activateItem(int index);

signals:
    void aboutToShow();
    void aboutToHide();
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Item
    {
        QString text;
        QPointer<QObject> receiver;
        QByteArray method;
    };

    void updateGeometryAndMask();
    QPoint center() const;

    QString m_title;
    int m_innerRadius;
    int m_outerRadius;
    QList<Item> m_items;
    int m_highlighted = -1;
    bool m_shown = false;
};
