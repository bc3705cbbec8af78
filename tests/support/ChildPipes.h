// Two pipes between a test and a child it forks that stays alive while the test acts: the child
// writes to the ready pipe once it is set up, the test reads that and, when done, lets the child
// go by closing its end of the done pipe, which the child sees as the end of the file there.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

class ChildPipes {
public:
    ChildPipes() = default;
    ~ChildPipes()
    {
        for (int* end : { &m_ready[0], &m_ready[1], &m_done[0], &m_done[1] })
            Close(*end);
    }
    ChildPipes(const ChildPipes&) = delete;
    ChildPipes& operator=(const ChildPipes&) = delete;

    // Makes the pipes and forks: the child's id in the test, 0 in the child (which no longer
    // holds the test's end of the done pipe), -1 when a pipe or the fork failed.
    pid_t Fork()
    {
        if (::pipe(m_ready) != 0 || ::pipe(m_done) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0)
            Close(m_done[1]);
        return child;
    }

    int ReadyReadEnd() const { return m_ready[0]; } // the test's
    int ReadyWriteEnd() const { return m_ready[1]; } // the child's
    int DoneReadEnd() const { return m_done[0]; } // the child's
    // In the test: the child's reads of the done pipe come to its end.
    void LetGo() { Close(m_done[1]); }

private:
    static void Close(int& end)
    {
        if (end >= 0)
            ::close(end);
        end = -1;
    }

    int m_ready[2] = { -1, -1 };
    int m_done[2] = { -1, -1 };
};

} // namespace testsupport
