/*
 * Implements a list that owns its elements and keeps them all in its element type. Values that
 * come in through append or assign are converted by creating an empty element and assigning to it,
 * and isIn converts its probe the same way before comparing. The walk with getFirstVar and
 * getNextVar shares one cursor per list, so two walks over the same list disturb each other.
 */
#include "DynVar.h"

#include "AnyTypeVar.h"

DynVar::DynVar(VariableType dynType) : Variable(isDynType(dynType) ? dynType : DYNANYTYPE_VAR)
{
    // Uses isA() rather than the parameter, because the base may have replaced an unsuitable code
    // with DYNANYTYPE_VAR.
    elementType = elementTypeOf(isA());
}

// Clones every element, so the two lists share nothing; the cursor of the copy starts at 0.
DynVar::DynVar(const DynVar &other) : Variable(other), elementType(other.elementType)
{
    items.reserve(other.items.size());
    for (const auto &item : other.items)
        items.emplace_back(item->clone());
}

DynVar::~DynVar() = default;

bool DynVar::isDynType(VariableType type)
{
    switch (type) {
    case DYNTIME_VAR:
    case DYNBIT_VAR:
    case DYNINTEGER_VAR:
    case DYNUINTEGER_VAR:
    case DYNFLOAT_VAR:
    case DYNTEXT_VAR:
    case DYNANYTYPE_VAR:
    case DYNDYNANYTYPE_VAR:
        return true;
    default:
        return false;
    }
}

VariableType DynVar::elementTypeOf(VariableType dynType)
{
    // Must come before the subtraction, which holds only for the other dyn codes.
    if (dynType == DYNDYNANYTYPE_VAR)
        return DYNANYTYPE_VAR;
    if (!isDynType(dynType))
        return NO_VAR;
    return static_cast<VariableType>(dynType - DYN_OFFSET);
}

Variable *DynVar::getAt(unsigned int index) const
{
    if (index < 1 || index > items.size())
        return nullptr;
    return items[index - 1].get();
}

Variable *DynVar::getFirstVar() const
{
    cursor = 0;
    return items.empty() ? nullptr : items[0].get();
}

Variable *DynVar::getNextVar() const
{
    // At the end the cursor is parked at the size, so further calls keep returning null. With two
    // items, the calls after getFirstVar give the second item, then null.
    if (cursor + 1 >= items.size()) {
        cursor = items.size();
        return nullptr;
    }
    return items[++cursor].get();
}

bool DynVar::append(const Variable &v)
{
    std::unique_ptr<Variable> item(Variable::create(elementType));
    if (!item || !item->assign(v))
        return false;
    items.push_back(std::move(item));
    return true;
}

bool DynVar::append(Variable *v)
{
    if (!v)
        return false;
    if (v->isA() == elementType) {
        items.emplace_back(v);
        return true;
    }
    bool ok = append(static_cast<const Variable &>(*v));
    // The list holds a converted copy, so v is freed whether or not the conversion worked.
    delete v;
    return ok;
}

bool DynVar::isIn(const Variable &v) const
{
    const Variable *probe = &v;
    std::unique_ptr<Variable> converted;
    // Elements compare equal only within one type, so the text "5" must become an int before it
    // can match 5 in a dyn_int.
    if (v.isA() != elementType) {
        converted.reset(Variable::create(elementType));
        if (!converted || !converted->assign(v))
            return false;
        probe = converted.get();
    }
    for (const auto &item : items) {
        if (item->isEqual(*probe))
            return true;
    }
    return false;
}

void DynVar::clear()
{
    items.clear();
    cursor = 0;
}

bool DynVar::assign(const Variable &src)
{
    if (&src == this)
        return true;
    const Variable *v = &src;
    if (src.isA() == ANYTYPE_VAR) {
        v = static_cast<const AnyTypeVar &>(src).getVar();
        if (!v)
            return false;
    }
    // New elements are collected aside and swapped in at the end, so a failed conversion leaves
    // the old contents and cursor as they were.
    std::vector<std::unique_ptr<Variable>> converted;
    if (isDynType(v->isA())) {
        const DynVar &other = static_cast<const DynVar &>(*v);
        converted.reserve(other.items.size());
        for (const auto &item : other.items) {
            std::unique_ptr<Variable> e(Variable::create(elementType));
            if (!e || !e->assign(*item))
                return false;
            converted.push_back(std::move(e));
        }
    } else {
        std::unique_ptr<Variable> e(Variable::create(elementType));
        if (!e || !e->assign(*v))
            return false;
        converted.push_back(std::move(e));
    }
    items.swap(converted);
    cursor = 0;
    return true;
}

bool DynVar::isEqual(const Variable &other) const
{
    // The dyn types must match too: a dyn_int never equals a dyn_uint, even when both are empty.
    if (other.isA() != isA())
        return false;
    const DynVar &o = static_cast<const DynVar &>(other);
    if (o.items.size() != items.size())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]->isEqual(*o.items[i]))
            return false;
    }
    return true;
}

CharString DynVar::formatValue() const
{
    // Ints 1, 2 and 3 give "1 | 2 | 3"; an empty list gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            text += " | ";
        text += items[i]->formatValue().toStdString();
    }
    return text;
}
