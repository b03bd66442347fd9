#pragma once
// A key that only Holder can make. A member that takes a PassKey<Holder> is public in form but callable
// only from Holder (its member functions and the lambdas in them): the class opens one door to one
// collaborator instead of befriending it with every private member. Callers pass `{}`.
namespace fnd {

template <class Holder>
class PassKey {
    friend Holder;
    PassKey() {}

public:
    PassKey(const PassKey&) = default;
};

}  // namespace fnd
