// A variable (a hook, a setting) given a value for as long as the object lives; its value before
// is put back when the object goes.
#pragma once

template <class T>
class scoped_value {
public:
    scoped_value(T& place, T value) : place_(place), old_(place) { place_ = value; }
    ~scoped_value() { place_ = old_; }
    scoped_value(const scoped_value&) = delete;
    scoped_value& operator=(const scoped_value&) = delete;

private:
    T& place_;
    T old_;
};
