#pragma once
// The item list of a long line part, cut into blocks while a file of devices
// is inserted into it in order: an insertion then moves a few hundred
// pointers instead of half the part, and reading an index stays logarithmic.
// The part flattens it back into its list when the file has been read.
// bench-load: load_growth_1_to_10 10.8 with the blocks, 14.1 without (and
// load_ratio_scale1 1.33 against 1.56).
#include <QList>

#include <algorithm>
#include <vector>

class Eqp;

class EqpBlockList
{
public:
    explicit EqpBlockList(const QList<Eqp *> &items)
    {
        for (int i = 0; i < items.count(); i += blockSize) {
            starts.push_back(i);
            blocks.emplace_back(items.begin() + i,
                                items.begin() + std::min<qsizetype>(i + qsizetype(blockSize), items.count()));
        }
        total = items.count();
    }

    int count() const { return total; }

    Eqp *at(int idx) const
    {
        const size_t b = blockOf(idx);
        return blocks[b][size_t(idx - starts[b])];
    }

    void insert(int idx, Eqp *eqp)
    {
        if (blocks.empty()) {
            starts.push_back(0);
            blocks.emplace_back(1, eqp);
            total = 1;
            return;
        }
        // At the end of the list the item goes into the last block.
        const size_t b = idx >= total ? blocks.size() - 1 : blockOf(idx);
        std::vector<Eqp *> &block = blocks[b];
        block.insert(block.begin() + (idx - starts[b]), eqp);
        for (size_t k = b + 1; k < starts.size(); k++)
            starts[k]++;
        total++;
        if (block.size() >= 2 * blockSize) {
            std::vector<Eqp *> tail(block.begin() + blockSize, block.end());
            block.resize(blockSize);
            blocks.insert(blocks.begin() + long(b) + 1, std::move(tail));
            starts.insert(starts.begin() + long(b) + 1, starts[b] + int(blockSize));
        }
    }

    void flattenInto(QList<Eqp *> &items) const
    {
        items.clear();
        items.reserve(total);
        for (const std::vector<Eqp *> &block : blocks) {
            for (Eqp *eqp : block)
                items.append(eqp);
        }
    }

private:
    static constexpr size_t blockSize = 256;

    size_t blockOf(int idx) const
    {
        return size_t(std::upper_bound(starts.begin(), starts.end(), idx) - starts.begin()) - 1;
    }

    std::vector<std::vector<Eqp *>> blocks;
    std::vector<int> starts; // index of each block's first item in the whole list
    int total = 0;
};
