#pragma once
// The registry mechanics that main parts and sectors share: a dictionary that
// owns its objects, and a list of them by ascending order.
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>

namespace OrderedRegistry
{

// With clear, destroys every object and empties the dictionary.
template <class T> QHash<QString, T *> &clearIf(QHash<QString, T *> &dict, bool clear)
{
    if (clear) {
        qDeleteAll(dict);
        dict.clear();
    }
    return dict;
}

// Rebuilds the list when asked, or when it is empty while the dictionary is
// not. Names break ties, so objects of equal order come out the same in every run.
template <class T> QList<T *> &ordered(QList<T *> &list, const QHash<QString, T *> &dict, bool rebuild)
{
    if (rebuild || (list.isEmpty() && !dict.isEmpty())) {
        list = dict.values();
        std::sort(list.begin(), list.end(), [](const T *a, const T *b) {
            return a->getOrder() != b->getOrder() ? a->getOrder() < b->getOrder()
                                                  : a->getName() < b->getName();
        });
    }
    return list;
}

} // namespace OrderedRegistry
