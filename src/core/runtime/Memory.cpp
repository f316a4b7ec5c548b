// The shared memory of the objects read from one element.
#include "core/runtime/Runtime.h"

#include <new>

namespace Merivant {
namespace OVK {
namespace detail {

thread_local ElementMemory* ElementMemory::t_active = nullptr;

size_t ElementMemory::plan(size_t objectBytes, unsigned attributes, unsigned values, size_t valueBytes) {
    constexpr size_t kOverhead = kHeader + 16;  // the block's address; the counts and their virtual table
    if (attributes < values) {
        valueBytes = valueBytes / values * attributes;
        values = attributes;
    }
    return objectBytes + valueBytes + kOverhead * (1 + size_t(values));
}

ElementMemory::~ElementMemory() {
    if (m_block) m_block->release();
}

// The first block as planned; one that follows for a few more objects.
void ElementMemory::newBlock(size_t need) {
    const size_t wanted = m_block ? 256 : m_planned;
    const size_t capacity = need > wanted ? need : wanted;
    if (capacity > UINT32_MAX) throw std::bad_alloc();
    Block* b = static_cast<Block*>(::operator new(sizeof(Block) + capacity));
    b->live = 1;
    b->used = 0;
    b->capacity = static_cast<uint32_t>(capacity);
    if (m_block) m_block->release();
    m_block = b;
}

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
