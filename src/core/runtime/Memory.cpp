// The shared memory of the objects read from one element.
#include "core/runtime/Runtime.h"

#include <ext/atomicity.h>

#include <new>

namespace Merivant {
namespace OVK {
namespace detail {

// A block: its header, then the allocations, each after the address of its block. `live`
// counts the allocations not freed yet, and one more while the block is being filled.
struct ElementMemory::Block {
    _Atomic_word live;
    uint32_t used;
    uint32_t capacity;
    uint32_t unused;  // the allocations start 8-aligned
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    // Reference counts as shared pointers keep them: atomic only once the process has threads.
    void release() {
        if (__gnu_cxx::__exchange_and_add_dispatch(&live, -1) == 1) ::operator delete(this);
    }
};

namespace {
// The memory whose make is running in this thread (in the static TLS block: one load).
__attribute__((tls_model("initial-exec"))) thread_local ElementMemory* t_active = nullptr;
constexpr size_t kAlign = 8;  // the library's objects need no more (checked by the allocator)
constexpr size_t kHeader = sizeof(void*);
size_t rounded(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
}  // namespace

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

void ElementMemory::activate(ElementMemory* m) { t_active = m; }

void* ElementMemory::allocate(size_t bytes) { return t_active->take(bytes); }

void* ElementMemory::take(size_t bytes) {
    const size_t need = kHeader + rounded(bytes);
    if (!m_block || m_block->used + need > m_block->capacity) {
        // the first block as planned; one that follows for a few more objects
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
    char* p = m_block->bytes() + m_block->used;
    m_block->used += static_cast<uint32_t>(need);
    __gnu_cxx::__atomic_add_dispatch(&m_block->live, 1);
    *reinterpret_cast<Block**>(p) = m_block;
    return p + kHeader;
}

void ElementMemory::free(void* p) { (*reinterpret_cast<Block**>(static_cast<char*>(p) - kHeader))->release(); }

}  // namespace detail
}  // namespace OVK
}  // namespace Merivant
