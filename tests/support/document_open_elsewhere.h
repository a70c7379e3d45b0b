#pragma once
// A document open on another workstation: a process of its own (ForkedWorkstation) that opens it as the
// editor does, then saves a change to it or closes it when the test says.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/named_locks.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "support/forked_workstation.h"
#include "support/test_support.h"

namespace testing_support {

// The work of that process: workstation `workstation` (`user`) opens document `number` of the current archive
// as the editor opens it (its named lock, then the document read) and answers "open" (or "refused"). Told
// "save", it saves the document with the recipient's name changed to `changedName` and answers "saved" (or
// "refused"); told anything else, it closes the document. It ends at the test's next line.
inline std::function<bool(ForkedWorkstation&)> DocumentOpenElsewhere(int number, int workstation,
                                                                     const std::string& user,
                                                                     const std::string& changedName) {
    return [=](ForkedWorkstation& self) {
        if (!BecomeForkedWorkstation(workstation, user)) return false;
        documents::CurrentDocumentNumber = number;
        std::string lockName = documents::BuildDocumentLockName();
        const bool opened = documents::TryLockDocument(lockName, false) && documents::LoadDocument();
        self.Send(opened ? "open" : "refused");
        bool saved = true;
        if (self.Receive() == "save") {
            documents::CurrentDocumentHeader.REC.DestFattNom1 = changedName;
            saved = documents::SaveDocument(false);
            self.Send(saved ? "saved" : "refused");
        }
        core::ReleaseNamedLock(lockName);
        self.Receive();
        return opened && saved;
    };
}

// Has the process opened by DocumentOpenElsewhere save its change, end, and checks that document `number` of the
// current archive holds it: the document was not deleted under it, nor its change refused.
inline void SaveElsewhereAndCheck(ForkedWorkstation& other, int number, const std::string& changedName) {
    other.Send("save");
    EXPECT_EQ(other.Receive(), "saved") << "the change of the document left open";
    other.Send("end");
    EXPECT_TRUE(other.Finish());
    documents::CurrentDocumentNumber = number;
    ASSERT_TRUE(documents::LoadDocument());
    EXPECT_EQ(documents::CurrentDocumentHeader.REC.DestFattNom1, changedName);
}

}  // namespace testing_support
