#pragma once

// A small read-only property tree: named groups holding string rows, shown
// by one or more tree browsers. Rows belong to their manager; a browser only
// shows them and keeps their expansion state.

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class LxPropertyManager;

class LxProperty
{
public:
    QString propertyName() const { return m_name; }
    void setPropertyName(const QString &name);
    QVariant value() const { return m_value; }
    // Sets the value; an equal value of the same type changes nothing.
    void setValue(const QVariant &value);
    // Value as shown in a browser (empty for groups).
    QString valueText() const;
    int propertyType() const { return m_type; }
    bool isGroup() const;
    LxPropertyManager *manager() const { return m_manager; }

    void addSubProperty(LxProperty *property);
    QList<LxProperty *> subProperties() const { return m_children; }

private:
    friend class LxPropertyManager;
    LxProperty(LxPropertyManager *manager, int type, const QString &name);

    LxPropertyManager *m_manager;
    int m_type;
    QString m_name;
    QVariant m_value;
    QList<LxProperty *> m_children;
};

class LxPropertyManager : public QObject
{
    Q_OBJECT
public:
    explicit LxPropertyManager(QObject *parent = nullptr);
    ~LxPropertyManager() override;

    static int groupTypeId();
    // Creates a row of the given type (a group or QMetaType::QString).
    LxProperty *addProperty(int type, const QString &name);
    QList<LxProperty *> properties() const { return m_properties; }

signals:
    void propertyChanged(LxProperty *property);
    void subPropertyAdded(LxProperty *property, LxProperty *parent);

private:
    friend class LxProperty;
    QList<LxProperty *> m_properties;
};

// Handle of one shown property in one browser.
class LxBrowserItem
{
public:
    LxProperty *property() const { return m_property; }

private:
    friend class LxTreePropertyBrowser;
    LxBrowserItem(LxProperty *property, QTreeWidgetItem *item) : m_property(property), m_item(item) {}
    LxProperty *m_property;
    QTreeWidgetItem *m_item;
};

class LxTreePropertyBrowser : public QWidget
{
    Q_OBJECT
public:
    enum ResizeMode { Interactive, Stretch, Fixed, ResizeToContents };

    explicit LxTreePropertyBrowser(QWidget *parent = nullptr);
    ~LxTreePropertyBrowser() override;

    // Shows a top-level property (and its rows) at the end of the tree.
    LxBrowserItem *addProperty(LxProperty *property);
    QList<LxBrowserItem *> topLevelItems() const { return m_topLevel; }
    LxBrowserItem *itemOf(LxProperty *property) const;

    void setExpanded(LxBrowserItem *item, bool expanded);
    bool isExpanded(LxBrowserItem *item) const;
    void setHeaderVisible(bool visible);
    bool isHeaderVisible() const;
    void setResizeMode(ResizeMode mode);
    ResizeMode resizeMode() const { return m_resizeMode; }

    // Text of a row as shown (label, value), for tests and tools.
    QTreeWidget *treeWidget() const { return m_tree; }

private:
    void insertItem(LxProperty *property, QTreeWidgetItem *parentItem);
    void refresh(LxProperty *property);
    void connectManager(LxPropertyManager *manager);

    QTreeWidget *m_tree;
    ResizeMode m_resizeMode = Interactive;
    QList<LxBrowserItem *> m_topLevel;
    QHash<LxProperty *, LxBrowserItem *> m_items;
    QList<LxPropertyManager *> m_managers;
};
