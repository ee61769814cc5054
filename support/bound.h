// The state of the run in progress, for the code that runs inside it.
//
// A run (or a test) owns its state as a plain object and binds it for its
// lifetime with Bound<State>; the modules of that layer reach it through
// Bound<State>::Current(). Nothing is reset by hand: a second run binds a new
// object, so it starts clean because it is new. Bindings nest (the one bound
// before comes back when the inner one ends); they belong to the thread that
// runs the program's single pass.
#ifndef WICKFOLD_SUPPORT_BOUND_H_
#define WICKFOLD_SUPPORT_BOUND_H_

namespace support {

template <class State>
class Bound {
 public:
  explicit Bound(State& state) : previous_(Slot()) { Slot() = &state; }
  ~Bound() { Slot() = previous_; }
  Bound(const Bound&) = delete;
  Bound& operator=(const Bound&) = delete;

  // The state bound last. With none bound (a module's own unit test, which
  // makes no run), a state of the module's own, made when first asked for.
  static State& Current() {
    if (State* bound = Slot()) return *bound;
    static State unbound;
    return unbound;
  }

 private:
  static State*& Slot() {
    static State* bound = nullptr;
    return bound;
  }

  State* previous_;
};

}  // namespace support

#endif  // WICKFOLD_SUPPORT_BOUND_H_
