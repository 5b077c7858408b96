/*
 * Gives receivers a placeholder name and unlinks registered ones upon destruction.
 */
#include "engine/core/CMessageReceiver.h"

#include "engine/core/CReceiverList.h"

CMessageReceiver::CMessageReceiver() : m_name("Default Name") {}

CMessageReceiver::~CMessageReceiver()
{
    if (m_pList)
        m_pList->Forget(this);
}
