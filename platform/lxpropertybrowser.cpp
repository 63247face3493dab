/*
 * Implements the property rows and a tree view of them. A manager creates and owns LxProperty
 * rows, which are plain objects; they announce renames, value changes and new children through the
 * manager's signals. Each browser keeps one QTreeWidgetItem per shown property, wrapped in an
 * LxBrowserItem that it owns and finds through m_items. A browser listens to every manager whose
 * properties it shows: it refreshes texts on propertyChanged and adds rows under already shown
 * parents on subPropertyAdded.
 */
#include "lxpropertybrowser.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Any id that no real QMetaType uses.
constexpr int kGroupTypeId = 0x7fff0001;
} // namespace

LxProperty::LxProperty(LxPropertyManager *manager, int type, const QString &name)
    : m_manager(manager), m_type(type), m_name(name)
{
    // String rows start with an empty QString rather than an invalid QVariant, so their value has
    // the string type from the start.
    if (type == QMetaType::QString)
        m_value = QString();
}

void LxProperty::setPropertyName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    // Renames go through the manager, whose signal makes every connected browser refresh the row's
    // label.
    emit m_manager->propertyChanged(this);
}

void LxProperty::setValue(const QVariant &value)
{
    // An unchanged value repaints nothing: the cross-hair rows are set on
    // every cross move, mostly with one row changed.
    if (isGroup() || (m_value.metaType() == value.metaType() && m_value == value))
        return;
    // Equality here needs matching types as well, so a value of another type that compares equal
    // is still stored and announced.
    m_value = value;
    emit m_manager->propertyChanged(this);
}

QString LxProperty::valueText() const
{
    return isGroup() ? QString() : m_value.toString();
}

bool LxProperty::isGroup() const
{
    return m_type == kGroupTypeId;
}

void LxProperty::addSubProperty(LxProperty *property)
{
    // A null pointer, the property itself or a child already present is ignored, so the signal
    // fires once per child.
    if (!property || property == this || m_children.contains(property))
        return;
    m_children.append(property);
    emit m_manager->subPropertyAdded(property, this);
}

LxPropertyManager::LxPropertyManager(QObject *parent) : QObject(parent) {}

LxPropertyManager::~LxPropertyManager()
{
    // Properties are not QObjects, so the manager deletes them itself; browsers drop their
    // pointers on the manager's destroyed signal.
    qDeleteAll(m_properties);
}

int LxPropertyManager::groupTypeId()
{
    return kGroupTypeId;
}

LxProperty *LxPropertyManager::addProperty(int type, const QString &name)
{
    auto *p = new LxProperty(this, type, name);
    m_properties.append(p);
    return p;
}

LxTreePropertyBrowser::LxTreePropertyBrowser(QWidget *parent) : QWidget(parent)
{
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    setFocusProxy(m_tree);
}

LxTreePropertyBrowser::~LxTreePropertyBrowser()
{
    qDeleteAll(m_items);
}

void LxTreePropertyBrowser::connectManager(LxPropertyManager *manager)
{
    // Each manager is connected only once, however many of its properties are shown.
    if (m_managers.contains(manager))
        return;
    m_managers.append(manager);
    connect(manager, &LxPropertyManager::propertyChanged, this, &LxTreePropertyBrowser::refresh);
    connect(manager, &LxPropertyManager::subPropertyAdded, this,
            [this](LxProperty *property, LxProperty *parent) {
                // Children of properties that this browser does not show are skipped. A parent
                // shown here gets the new row at the end of its children.
                if (LxBrowserItem *parentItem = m_items.value(parent))
                    insertItem(property, parentItem->m_item);
            });
    // destroyed comes after the manager's destructor has deleted its properties, so the map's keys
    // are not dereferenced here. Every row of this browser is dropped, including rows from other
    // managers.
    connect(manager, &QObject::destroyed, this, [this, manager] {
        m_managers.removeAll(manager);
        m_tree->clear();
        qDeleteAll(m_items);
        m_items.clear();
        m_topLevel.clear();
    });
}

LxBrowserItem *LxTreePropertyBrowser::addProperty(LxProperty *property)
{
    // A property already shown returns its existing item; a null property finds no entry and
    // returns null.
    if (!property || m_items.contains(property))
        return m_items.value(property);
    connectManager(property->manager());
    insertItem(property, nullptr);
    // insertItem stores the item only in m_items, so it is looked up here rather than returned.
    LxBrowserItem *item = m_items.value(property);
    m_topLevel.append(item);
    return item;
}

void LxTreePropertyBrowser::insertItem(LxProperty *property, QTreeWidgetItem *parentItem)
{
    // The tree, or the parent item, owns the QTreeWidgetItem; this browser owns the LxBrowserItem
    // that wraps it.
    auto *treeItem = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_tree);
    treeItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (property->isGroup()) {
        QFont f = treeItem->font(0);
        f.setBold(true);
        treeItem->setFont(0, f);
        treeItem->setFirstColumnSpanned(true);
    }
    m_items.insert(property, new LxBrowserItem(property, treeItem));
    // refresh looks the property up in m_items, so the entry must exist before the texts can be
    // set.
    refresh(property);
    // Groups open unless a caller closes them, as a property tree does.
    treeItem->setExpanded(true);
    // Children that already exist are added depth first; later ones arrive through
    // subPropertyAdded.
    for (LxProperty *child : property->subProperties())
        insertItem(child, treeItem);
}

void LxTreePropertyBrowser::refresh(LxProperty *property)
{
    LxBrowserItem *item = m_items.value(property);
    if (!item)
        return;
    item->m_item->setText(0, property->propertyName());
    item->m_item->setText(1, property->valueText());
    // The tooltip repeats the value, which a narrow column may cut off.
    item->m_item->setToolTip(1, property->valueText());
}

LxBrowserItem *LxTreePropertyBrowser::itemOf(LxProperty *property) const
{
    return m_items.value(property);
}

void LxTreePropertyBrowser::setExpanded(LxBrowserItem *item, bool expanded)
{
    // Items that this browser's map does not hold for their property are ignored.
    if (item && m_items.value(item->m_property) == item)
        item->m_item->setExpanded(expanded);
}

bool LxTreePropertyBrowser::isExpanded(LxBrowserItem *item) const
{
    return item && m_items.value(item->m_property) == item && item->m_item->isExpanded();
}

void LxTreePropertyBrowser::setHeaderVisible(bool visible)
{
    m_tree->header()->setVisible(visible);
}

bool LxTreePropertyBrowser::isHeaderVisible() const
{
    // isHidden reflects the setting even while the browser itself is off screen, where isVisible
    // would report false.
    return !m_tree->header()->isHidden();
}

void LxTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    m_resizeMode = mode;
    QHeaderView::ResizeMode m = QHeaderView::Interactive;
    switch (mode) {
    case Interactive: m = QHeaderView::Interactive; break;
    case Stretch: m = QHeaderView::Stretch; break;
    case Fixed: m = QHeaderView::Fixed; break;
    case ResizeToContents: m = QHeaderView::ResizeToContents; break;
    }
    // The one mode applies to every column.
    m_tree->header()->setSectionResizeMode(m);
}
