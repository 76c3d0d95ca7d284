// Reference counting for engine objects.
//
// Every node, action and texture is a Ref. A parent owns its children by
// holding a reference; game code keeps plain pointers to nodes it created and
// frees nothing. Objects made by a `create()` factory start with one
// reference owned by the autorelease pool, which the director drains at the
// end of each frame: whatever nobody has retained by then is destroyed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refCount_; }
    void release();
    // Hands one reference to the current autorelease pool.
    Ref* autorelease();
    std::uint32_t getReferenceCount() const { return refCount_; }

  protected:
    Ref() = default;
    virtual ~Ref();

  private:
    std::uint32_t refCount_ = 1;
};

// Owning smart pointer over a Ref (retain on copy, release on destruction).
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT(google-explicit-constructor): mirrors raw-pointer use
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (T* p = std::exchange(p_, nullptr))
            p->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

  private:
    T* p_ = nullptr;
};

// Objects waiting for their first owner. Drained once per frame.
class AutoreleasePool {
  public:
    static AutoreleasePool& current();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases everything added so far; objects added while draining wait for
    // the next drain.
    void drain();
    std::size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

}  // namespace engine
