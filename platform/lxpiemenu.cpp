/*
 * Draws and runs the pie menu. Items keep their insertion order and are spread evenly around the
 * ring, with item i centred at i times 360/n degrees clockwise from the top. itemAt and paintEvent
 * use the same angle rule, so the highlighted sector is always the one under the pointer. Mouse
 * moves set the highlight. A release over a sector calls activateItem, which hides the menu and
 * then calls the bound slot by name through the receiver's meta-object. showEvent sets m_shown and
 * hideEvent clears it, so aboutToHide is emitted once per showing.
 */
#include "lxpiemenu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A slot written with SLOT() starts with the code digit '1'.
QByteArray methodSignature(const char *member)
{
    // A null member becomes an empty signature, which no method matches.
    QByteArray m(member ? member : "");
    // A leading digit such as SLOT()'s '1' is dropped and the rest is normalized, because
    // indexOfMethod only finds normalized signatures. A plain "resetView()" passes through
    // unchanged.
    if (!m.isEmpty() && m.at(0) >= '0' && m.at(0) <= '9') m.remove(0, 1);
    return QMetaObject::normalizedSignature(m.constData());
}

} // namespace

LxPieMenu::LxPieMenu(const QString &title, QWidget *parent, const QString &name, int innerRadius,
                     int outerRadius)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_title(title),
      m_innerRadius(qMax(0, innerRadius)), m_outerRadius(qMax(1, outerRadius))
{
    setObjectName(name);
    setWindowTitle(title);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    updateGeometryAndMask();
}

LxPieMenu::~LxPieMenu() = default;

int LxPieMenu::insertItem(const QString &text, QObject *receiver, const char *member, int index)
{
    Item item{text, receiver, methodSignature(member)};
    // An index below 0 or past the end appends. Inserting at 7 into three items lands at 3 and
    // returns 3.
    if (index < 0 || index > m_items.size()) index = m_items.size();
    m_items.insert(index, item);
    update();
    return index;
}

QString LxPieMenu::itemText(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).text : QString();
}

void LxPieMenu::setInnerRadius(int radius)
{
    m_innerRadius = qMax(0, radius);
    updateGeometryAndMask();
}

void LxPieMenu::setOuterRadius(int radius)
{
    m_outerRadius = qMax(1, radius);
    updateGeometryAndMask();
}

void LxPieMenu::updateGeometryAndMask()
{
    // An odd side gives a true centre pixel: a radius of 90 makes a 181 by 181 window with
    // center() at (90, 90).
    const int side = 2 * m_outerRadius + 1;
    setFixedSize(side, side);
    // Without a compositor a window cannot be see-through: the mask makes it
    // round.
    setMask(QRegion(QRect(0, 0, side, side), QRegion::Ellipse));
    update();
}

QPoint LxPieMenu::center() const
{
    return QPoint(width() / 2, height() / 2);
}

void LxPieMenu::popup(const QPoint &globalPos)
{
    // The menu is centred on the cursor and then pushed inside the screen's available area. The
    // qMax keeps the bounds ordered when the menu is larger than that area, which pins it to the
    // left or top edge.
    QPoint topLeft = globalPos - center();
    if (QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - width())));
        topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - height())));
    }
    // A highlight left from the last showing must not be chosen by Enter.
    m_highlighted = -1;
    move(topLeft);
    emit aboutToShow();
    show();
    raise();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

int LxPieMenu::itemAt(const QPoint &pos) const
{
    if (m_items.isEmpty()) return -1;
    const double dx = pos.x() - center().x();
    const double dy = pos.y() - center().y();
    const double r = std::hypot(dx, dy);
    // Points in the inner circle or outside the ring select nothing.
    if (r < m_innerRadius || r > m_outerRadius) return -1;
    // Angle clockwise from the top, in [0, 2 pi).
    double a = std::atan2(dx, -dy);
    if (a < 0) a += 2 * kPi;
    const double step = 2 * kPi / m_items.size();
    // Adding half a step makes each sector straddle its item's angle. With four items a step is 90
    // degrees, so a point at 350 degrees gives floor(395 / 90) = 4, and the modulo folds that back
    // to item 0 at the top.
    return static_cast<int>(std::floor((a + step / 2) / step)) % m_items.size();
}

QPoint LxPieMenu::itemCenter(int index) const
{
    if (m_items.isEmpty()) return center();
    const double a = index * 2 * kPi / m_items.size();
    const double r = (m_innerRadius + m_outerRadius) / 2.0;
    // y grows downward, so -cos puts angle 0 at the top and sin turns clockwise. With radii 15 and
    // 90 the ring's middle is 52.5, so item 1 of 4 sits 53 pixels right of the centre.
    return center() + QPoint(qRound(r * std::sin(a)), qRound(-r * std::cos(a)));
}

void LxPieMenu::activateItem(int index)
{
    if (index < 0 || index >= m_items.size()) return;
    // The item is copied before hide(), because handlers of aboutToHide or activated may change
    // m_items.
    const Item item = m_items.at(index);
    hide();
    emit activated(index);
    QObject *receiver = item.receiver.data();
    // The receiver is held in a QPointer, so a deleted receiver reads as null and only the signal
    // goes out.
    if (!receiver) return;
    const int m = receiver->metaObject()->indexOfMethod(item.method.constData());
    // A signature the receiver lacks gives -1, and then nothing is called.
    if (m >= 0) receiver->metaObject()->method(m).invoke(receiver, Qt::DirectConnection);
}

void LxPieMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double ro = m_outerRadius;
    const double ri = m_innerRadius;
    // The whole square is filled; the mask set in updateGeometryAndMask clips it to the circle.
    p.fillRect(rect(), QColor(40, 40, 40));

    const int n = m_items.size();
    const double stepDeg = n > 0 ? 360.0 / n : 360.0;
    const QRectF outer(c.x() - ro, c.y() - ro, 2 * ro, 2 * ro);
    for (int i = 0; i < n; ++i) {
        // Qt angles run counter-clockwise from three o'clock; item i is
        // centred at i * step clockwise from twelve o'clock.
        const double startDeg = 90.0 - i * stepDeg + stepDeg / 2;
        QPainterPath segment;
        segment.moveTo(c);
        // A negative sweep draws clockwise. With four items, item 0 runs from 135 to 45 degrees,
        // which is the top quarter.
        segment.arcTo(outer, startDeg, -stepDeg);
        segment.closeSubpath();
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(i == m_highlighted ? QColor(60, 120, 190) : QColor(50, 50, 50));
        p.drawPath(segment);
    }
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(25, 25, 25));
    // The inner circle is painted over the tips of the sectors, leaving a hub where nothing can be
    // chosen.
    p.drawEllipse(c, ri, ri);

    QFont f = font();
    f.setPointSizeF(qMax(6.0, f.pointSizeF() * 0.9));
    p.setFont(f);
    p.setPen(Qt::white);
    // Labels are limited to the ring's depth. Beyond two items they are also limited to the arc
    // length at mid radius per item, so neighbouring labels do not overlap.
    const double boxW = n > 2 ? qMin(ro - ri, 2 * kPi * (ri + ro) / 2 / n) : ro - ri;
    const double boxH = (ro - ri) * 0.8;
    for (int i = 0; i < n; ++i) {
        const QPointF ic = itemCenter(i);
        p.drawText(QRectF(ic.x() - boxW / 2, ic.y() - boxH / 2, boxW, boxH),
                   Qt::AlignCenter | Qt::TextWordWrap, m_items.at(i).text);
    }
}

void LxPieMenu::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        // Outside the window: the popup closes.
        QWidget::mousePressEvent(event);
        return;
    }
    const double r = QLineF(QPointF(center()), event->position()).length();
    // A press inside the square but beyond the outer radius hides the menu. Inside the ring the
    // press is only accepted, and the release makes the choice.
    if (r > m_outerRadius) hide();
    event->accept();
}

void LxPieMenu::mouseMoveEvent(QMouseEvent *event)
{
    const int item = itemAt(event->position().toPoint());
    if (item != m_highlighted) {
        m_highlighted = item;
        update();
    }
}

void LxPieMenu::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int item = itemAt(pos);
    if (item >= 0) {
        activateItem(item);
        return;
    }
    const double r = QLineF(QPointF(center()), event->position()).length();
    // A release in the inner circle keeps the menu open, so the button that opened it can be let
    // go there. A release beyond the outer radius closes it.
    if (r > m_outerRadius) hide();
}

void LxPieMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Enter chooses the item under the pointer, and only when one is highlighted.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_highlighted >= 0) {
        activateItem(m_highlighted);
        return;
    }
    QWidget::keyPressEvent(event);
}

void LxPieMenu::showEvent(QShowEvent *event)
{
    m_shown = true;
    QWidget::showEvent(event);
}

void LxPieMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The flag pairs each aboutToHide with an earlier show, so the signal goes out once per
    // showing.
    if (m_shown) {
        m_shown = false;
        emit aboutToHide();
    }
}
