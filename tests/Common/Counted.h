#pragma once

// Counts the live objects of its type, to see which slots a container makes
// and destroys.
struct Counted
{
    static inline int sLive = 0;

    Counted() { ++sLive; }
    Counted( const Counted& other ) : mValue( other.mValue ) { ++sLive; }
    Counted& operator=( const Counted& other ) = default;
    ~Counted() { --sLive; }

    int mValue = 0;
};
