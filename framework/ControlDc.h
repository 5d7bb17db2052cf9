// Holds a device context of a control's window for the length of a scope.
#pragma once

#include "framework/COleControl.h"

// Takes a device context of the control's window (COleControl::GetDC with
// the same arguments) and gives it back with COleControl::ReleaseDC when it
// goes. Invalid when the control has no window. Window thread only, like the
// control; must not outlive it.
class ControlDc
{
public:
    ControlDc( COleControl& control, LPCRECT rect, DWORD flags )
        : mControl( control ), mDc( control.GetDC( rect, flags ) )
    {
    }
    ~ControlDc()
    {
        if( mDc != _null )
            mControl.ReleaseDC( mDc );
    }
    ControlDc( const ControlDc& ) = delete;
    ControlDc& operator=( const ControlDc& ) = delete;

    HDC Get() const { return mDc; }
    bool IsValid() const { return mDc != _null; }

private:
    COleControl& mControl;
    HDC mDc;
};
