#pragma once

// Gives a seam variable of the code under test a test's own value for the
// life of the object and puts the old value back when it ends. Variable may
// be a std::atomic, read and written through its conversions.
template <typename Variable, typename Value = Variable>
class ScopedSeam
{
public:
    ScopedSeam( Variable& variable, Value value ) : mVariable( variable ), mSaved( variable ) { mVariable = value; }
    ~ScopedSeam() { mVariable = mSaved; }

    ScopedSeam( const ScopedSeam& ) = delete;
    ScopedSeam& operator=( const ScopedSeam& ) = delete;

private:
    Variable& mVariable;
    Value mSaved;
};
