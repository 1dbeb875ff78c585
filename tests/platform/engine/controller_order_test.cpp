/*
 * Checks that a scene starts, steps and updates its controllers in the order of its tree: a node's
 * own controllers in the order they were added, then its children by sibling index. Probes write
 * what they do into a journal, Tree::Frame returns the entries of one frame, and Of picks one kind
 * of entry to compare with the expected labels. The tree is changed between frames, inside an
 * Update, during destruction and across scenes. The last tests look at when a newly given task
 * takes its first step and when a controller that joins a scene starts.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Controller.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TaskWaits.h"

namespace {

// Notes its Start, each step of its task and each Update as "label what" in a shared journal;
// `act` runs once, inside the Update of the frame it names.
class Probe : public Controller {
public:
    // The journal is borrowed and must outlive the probe, which still writes to it from OnDestroy.
    Probe(std::vector<std::string>* journal, std::string label) : journal(journal), label(std::move(label)) {}

    // Frames count from 1: a test that has run one frame sets 2 to act in the next.
    std::uint64_t actOnFrame = 0;
    std::function<void(Probe&)> act;

    const std::string& name() const { return label; }

    // The task begins with a wait, so it notes nothing at the time of Awake; its first entry comes
    // from a frame.
    void Awake() override { StartTask(Tick()); }
    void Start() override { Note("Start"); }
    void Update(double) override {
        Note("Update");
        if (act && scene()->frameCount() == actOnFrame) {
            // Emptying act before the call makes it run once and keeps the running function alive
            // in a temporary.
            std::exchange(act, nullptr)(*this);
        }
    }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    std::vector<std::string>* journal;
    std::string label;

    Task Tick() {
        for (;;) {
            co_await NextFrame();
            Note("task");
        }
    }
    void Note(const std::string& what) { journal->push_back(label + " " + what); }
};

// The labels of the journal entries that end with `what`, in order.
std::vector<std::string> Of(const std::vector<std::string>& journal, const std::string& what) {
    std::vector<std::string> labels;
    for (const std::string& entry : journal) {
        // Splits at the first space, so labels must not contain one: "a1 Update" gives the label
        // "a1" and the rest "Update".
        std::size_t space = entry.find(' ');
        if (entry.substr(space + 1) == what) {
            labels.push_back(entry.substr(0, space));
        }
    }
    return labels;
}

// A small tree with controllers at several depths, two on one node and a branch with none:
//   A(a) [A1(a1), A2 [A2x(a2x)]], Plain, B(b, bb) [B1(b1)]
class Tree {
public:
    // Declared first: the scene writes to it while it is torn down.
    std::vector<std::string> journal;
    Scene scene{"Order"};

    // Untouched, this tree gives a, a1, a2x, b, bb, b1: bb comes before b1 because both
    // controllers of B go before its children.
    Tree() {
        Node* a = scene.CreateNode("A");
        Add(a, "a");
        Add(a->AddChild("A1"), "a1");
        Add(a->AddChild("A2")->AddChild("A2x"), "a2x");
        scene.CreateNode("Plain");
        Node* b = scene.CreateNode("B");
        Add(b, "b");
        Add(b, "bb");
        Add(b->AddChild("B1"), "b1");
    }

    Probe* Add(Node* node, const std::string& label) { return node->AddComponent<Probe>(&journal, label); }
    // The path must name an existing node. Tests use a bare name for a nested node ("A2x") as well
    // as a full path ("A/A2").
    Node& At(const std::string& path) { return *scene.FindNode(path); }

    // Runs one frame and returns what it noted.
    std::vector<std::string> Frame() {
        // Drops what was noted since the last frame. The caller gets a copy, which stays intact
        // when the next call clears the journal.
        journal.clear();
        scene.Frame(0.1);
        return journal;
    }
    // The scene's controllers as a fresh walk of the tree finds them now.
    std::vector<std::string> WalkOrder() {
        // Asks the tree and not the journal, so a frame order that lagged behind a move would
        // differ from this one.
        std::vector<std::string> labels;
        for (Probe* probe : scene.FindObjectsOfType<Probe>()) {
            labels.push_back(probe->name());
        }
        return labels;
    }
};

struct MoveCase {
    std::string what;
    std::function<void(Tree&)> move;
    // Expected alike for starts, task steps, updates and a fresh walk.
    std::vector<std::string> order;
};

TEST(ControllerOrder, StartTasksAndUpdatesFollowTheTreeAfterEveryMove) {
    // Sibling indexes count among the children after the move: A1 put at index 1 of A leaves A2,
    // A1, so a2x comes before a1. The cases move nodes within a parent, between parents and with
    // their whole subtree, and add controllers in between.
    const std::vector<MoveCase> cases = {
        {"nothing moved", [](Tree&) {}, {"a", "a1", "a2x", "b", "bb", "b1"}},
        {"B made the first sibling", [](Tree& t) { t.At("B").SetAsFirstSibling(); },
         {"b", "bb", "b1", "a", "a1", "a2x"}},
        {"A1 moved after A2", [](Tree& t) { t.At("A1").SetSiblingIndex(1); },
         {"a", "a2x", "a1", "b", "bb", "b1"}},
        {"A2 moved under B1", [](Tree& t) { t.At("A2").SetParent(t.At("B1")); },
         {"a", "a1", "b", "bb", "b1", "a2x"}},
        {"B moved to the front of A", [](Tree& t) { t.At("B").SetParent(t.At("A"), 0); },
         {"a", "b", "bb", "b1", "a1", "a2x"}},
        {"a node without controllers moved", [](Tree& t) { t.At("Plain").SetAsFirstSibling(); },
         {"a", "a1", "a2x", "b", "bb", "b1"}},
        {"a move and its undoing", [](Tree& t) {
             // The tree ends as it began although it changed twice, so the order must be the
             // starting one.
             t.At("A").SetAsLastSibling();
             t.At("A").SetAsFirstSibling();
         }, {"a", "a1", "a2x", "b", "bb", "b1"}},
        {"two moves in a row", [](Tree& t) {
             // The first move puts A2x last under the root, after B; the second takes b1 out of B
             // and places it right after a1.
             t.At("A2x").SetParent(t.scene.root());
             t.At("B1").SetParent(t.At("A1"));
         }, {"a", "a1", "b1", "b", "bb", "a2x"}},
        {"a controller added to a node between others", [](Tree& t) { t.Add(&t.At("A/A2"), "a2"); },
         {"a", "a1", "a2", "a2x", "b", "bb", "b1"}},
        {"a second controller added to A", [](Tree& t) { t.Add(&t.At("A"), "aa"); },
         {"a", "aa", "a1", "a2x", "b", "bb", "b1"}},
        {"a subtree made under the root and moved into A", [](Tree& t) {
             // The subtree gets its controllers while it is last under the root. Index 1 of A then
             // puts it between A1 and A2, so m and m1 come after a1 and before a2x.
             Node* made = t.scene.CreateNode("Made");
             t.Add(made, "m");
             t.Add(made->AddChild("M1"), "m1");
             made->SetParent(t.At("A"), 1);
         }, {"a", "a1", "m", "m1", "a2x", "b", "bb", "b1"}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Before the first frame the starts are still due and must follow the move as well;
        // afterwards they are over, so task steps and updates are left to compare.
        for (bool beforeStart : {true, false}) {
            SCOPED_TRACE(beforeStart ? "moved before the first frame" : "moved after the first frame");
            Tree t;
            if (!beforeStart) {
                t.Frame();
            }
            c.move(t);
            std::vector<std::string> frame = t.Frame();
            if (beforeStart) {
                EXPECT_EQ(Of(frame, "Start"), c.order);
            }
            EXPECT_EQ(Of(frame, "task"), c.order);
            EXPECT_EQ(Of(frame, "Update"), c.order);
            EXPECT_EQ(t.WalkOrder(), c.order);
        }
    }
}

// Controllers leaving, alone or with their subtree, leave the others in their order, and those
// joining later come in at their places.
TEST(ControllerOrder, ControllersThatLeaveAndJoinKeepTheOthersInTheTreesOrder) {
    Tree t;
    t.Frame();
    // B holds two probes, so the one to remove is picked by its label.
    for (Probe* probe : t.scene.FindObjectsOfType<Probe>()) {
        if (probe->name() == "bb") {
            probe->Destroy();
        }
    }
    t.At("A/A2").Destroy();
    // Carries out both destroys at its end. The leavers still run in this frame, so the check
    // takes the one after it.
    t.Frame();
    const std::vector<std::string> left = {"a", "a1", "b", "b1"};
    EXPECT_EQ(Of(t.Frame(), "Update"), left);
    EXPECT_EQ(t.WalkOrder(), left);
    // B has b left, so b2 comes after it and still before the child's b1.
    t.Add(&t.At("B"), "b2");
    Node* made = t.scene.CreateNode("Made");
    t.Add(made->AddChild("M1"), "m1");
    // Made has no controller itself; at index 0 of A its child's m1 runs after a and before a1.
    made->SetParent(t.At("A"), 0);
    const std::vector<std::string> joined = {"a", "m1", "a1", "b", "b2", "b1"};
    EXPECT_EQ(Of(t.Frame(), "Update"), joined);
    EXPECT_EQ(t.WalkOrder(), joined);
}

TEST(ControllerOrder, AMoveDuringAFrameTakesEffectOnTheNextOne) {
    Tree t;
    t.Frame();
    Probe* a = t.At("A").GetComponent<Probe>();
    a->actOnFrame = 2;
    // a updates first, so B jumps ahead while the turns of b, bb and b1 are still to come. They
    // must run once, in their old places, and lead from the next frame on.
    a->act = [&](Probe&) { t.At("B").SetAsFirstSibling(); };
    EXPECT_EQ(Of(t.Frame(), "Update"), (std::vector<std::string>{"a", "a1", "a2x", "b", "bb", "b1"}));
    EXPECT_EQ(Of(t.Frame(), "Update"), (std::vector<std::string>{"b", "bb", "b1", "a", "a1", "a2x"}));
}

struct AddCase {
    std::string what;
    // Adds a probe "n" somewhere, from inside a1's Update.
    std::function<void(Tree&)> add;
    // Expected in the frame after the one that adds the probe.
    std::vector<std::string> order;
};

TEST(ControllerOrder, AControllerAddedDuringUpdateStartsNextFrameInItsPlace) {
    const std::vector<AddCase> cases = {
        {"on a new node at the end", [](Tree& t) { t.Add(t.scene.CreateNode("N"), "n"); },
         {"a", "a1", "a2x", "b", "bb", "b1", "n"}},
        {"on a node that already has one", [](Tree& t) { t.Add(&t.At("A1"), "n"); },
         {"a", "a1", "n", "a2x", "b", "bb", "b1"}},
        {"on a node without one, earlier in the order", [](Tree& t) {
             // The new place lies before a, whose turn has passed by the time a1 acts; n must wait
             // for the next frame and then go first.
             t.At("Plain").SetAsFirstSibling();
             t.Add(&t.At("Plain"), "n");
         }, {"n", "a", "a1", "a2x", "b", "bb", "b1"}},
        {"on a new node moved to the front", [](Tree& t) {
             // The front here is that of B's children: n comes after b and bb, which sit on B
             // itself, and before b1.
             Node* node = t.At("B").AddChild("N");
             t.Add(node, "n");
             node->SetAsFirstSibling();
         }, {"a", "a1", "a2x", "b", "bb", "n", "b1"}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.Frame();
        Probe* a1 = t.At("A1").GetComponent<Probe>();
        a1->actOnFrame = 2;
        // Runs inside a1's Update, the second of six, so there are turns behind it and turns ahead
        // of it.
        a1->act = [&](Probe&) { c.add(t); };
        std::vector<std::string> adding = t.Frame();
        EXPECT_EQ(Of(adding, "Update"), (std::vector<std::string>{"a", "a1", "a2x", "b", "bb", "b1"}))
            << "the frame that adds it runs without it";
        EXPECT_TRUE(Of(adding, "Start").empty());
        std::vector<std::string> next = t.Frame();
        // The others had their Start in the first frame, so n must be alone here.
        EXPECT_EQ(Of(next, "Start"), (std::vector<std::string>{"n"}));
        EXPECT_EQ(Of(next, "Update"), c.order);
        EXPECT_EQ(Of(next, "task"), c.order);
    }
}

struct RemoveCase {
    std::string what;
    // Asks for a destroy from inside a1's Update.
    std::function<void(Tree&, Probe& a1)> remove;
    // The labels whose OnDestroy must come in the frame that asks for the destroy, in any order.
    std::vector<std::string> gone;
    // The labels left from the next frame on, in their order.
    std::vector<std::string> after;
};

TEST(ControllerOrder, AControllerDestroyedDuringAFrameFinishesItAndIsThenLeftOut) {
    const std::vector<RemoveCase> cases = {
        {"itself", [](Tree&, Probe& a1) { a1.Destroy(); }, {"a1"},
         {"a", "a2x", "b", "bb", "b1"}},
        {"its own node", [](Tree&, Probe& a1) { a1.node()->Destroy(); }, {"a1"},
         {"a", "a2x", "b", "bb", "b1"}},
        {"the first of two on a node", [](Tree& t, Probe&) { t.At("B").GetComponents<Probe>()[0]->Destroy(); },
         {"b"}, {"a", "a1", "a2x", "bb", "b1"}},
        {"an earlier subtree", [](Tree& t, Probe&) { t.At("A2").Destroy(); }, {"a2x"},
         {"a", "a1", "b", "bb", "b1"}},
        {"the subtree it lies in", [](Tree& t, Probe&) { t.At("A").Destroy(); }, {"a", "a1", "a2x"},
         {"b", "bb", "b1"}},
        {"a node, then a controller inside it", [](Tree& t, Probe&) {
             // b1 is asked to go twice, through its node's parent and by itself, and must still
             // get one OnDestroy.
             t.At("B").Destroy();
             t.At("B1").GetComponent<Probe>()->Destroy();
         }, {"b", "bb", "b1"}, {"a", "a1", "a2x"}},
        {"a subtree that was moved first", [](Tree& t, Probe&) {
             // The move and the destroy fall in the same frame, which must still finish in the
             // order it began with.
             t.At("B").SetAsFirstSibling();
             t.At("B").Destroy();
         }, {"b", "bb", "b1"}, {"a", "a1", "a2x"}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.Frame();
        Probe* a1 = t.At("A1").GetComponent<Probe>();
        a1->actOnFrame = 2;
        a1->act = [&](Probe& self) { c.remove(t, self); };
        std::vector<std::string> removing = t.Frame();
        EXPECT_EQ(Of(removing, "Update"), (std::vector<std::string>{"a", "a1", "a2x", "b", "bb", "b1"}))
            << "a destroy waits for the end of the frame";
        std::vector<std::string> destroyed = Of(removing, "OnDestroy");
        // Sorting both sides leaves the order of destruction open, but duplicates remain, so a
        // second OnDestroy for one probe fails the comparison.
        std::sort(destroyed.begin(), destroyed.end());
        std::vector<std::string> gone = c.gone;
        std::sort(gone.begin(), gone.end());
        EXPECT_EQ(destroyed, gone);
        std::vector<std::string> next = t.Frame();
        EXPECT_EQ(Of(next, "Update"), c.after);
        EXPECT_EQ(Of(next, "task"), c.after);
        EXPECT_EQ(t.WalkOrder(), c.after);
    }
}

// Adds a probe elsewhere in the scene when it is destroyed.
class Replacer : public Controller {
public:
    // Has to be set before the controller is destroyed, since OnDestroy hands it to the new probe.
    std::vector<std::string>* journal = nullptr;
    void OnDestroy() override { scene()->CreateNode("Replacement")->AddComponent<Probe>(journal, "r"); }
};

TEST(ControllerOrder, AControllerAddedWhileOthersAreDestroyedJoinsTheNextFrame) {
    Tree t;
    Node* doomed = t.scene.CreateNode("Doomed");
    doomed->AddComponent<Replacer>()->journal = &t.journal;
    t.Frame();
    // Asked for between frames; the next frame carries it out, and the new probe is added from
    // inside that destruction.
    doomed->Destroy();
    std::vector<std::string> destroying = t.Frame();
    // The replacement arrives after this frame's updates, so r must be missing here and both start
    // and update in the next frame.
    EXPECT_EQ(Of(destroying, "Update"), (std::vector<std::string>{"a", "a1", "a2x", "b", "bb", "b1"}));
    std::vector<std::string> next = t.Frame();
    EXPECT_EQ(Of(next, "Start"), (std::vector<std::string>{"r"}));
    EXPECT_EQ(Of(next, "Update"), (std::vector<std::string>{"a", "a1", "a2x", "b", "bb", "b1", "r"}));
}

TEST(ControllerOrder, AControllerMovedToAnotherSceneLeavesOneListAndJoinsTheOther) {
    Tree t;
    t.Frame();
    // Declared after t, so it is torn down first, while the journal that its probes may write to
    // still exists.
    Scene other("Other");
    // A2 has no controller itself; a2x moves because it lies in A2's subtree.
    t.At("A2").SetParent(other.root());
    EXPECT_EQ(Of(t.Frame(), "Update"), (std::vector<std::string>{"a", "a1", "b", "bb", "b1"}));
    // Cleared by hand, since other runs without Tree::Frame. a2x writes to the same journal in
    // either scene, as its probe holds the pointer.
    t.journal.clear();
    other.Frame(0.1);
    EXPECT_EQ(Of(t.journal, "Update"), (std::vector<std::string>{"a2x"}));
    // Back again, in front: a second move keeps both lists right.
    other.FindNode("A2")->SetParent(t.scene.root(), 0);
    EXPECT_EQ(Of(t.Frame(), "Update"), (std::vector<std::string>{"a2x", "a", "a1", "b", "bb", "b1"}));
    t.journal.clear();
    other.Frame(0.1);
    // An entry here would mean that a2x was still on the list of the scene it left.
    EXPECT_TRUE(t.journal.empty());
}

// Has no task of its own until given one.
class Idle : public Controller {
public:
    void Start() override { started = true; }
    bool started = false;
    // Being given a task is no step in itself: the test below expects 0 for a controller whose
    // turn had passed.
    std::uint64_t steps() { return tasks().stepCount(); }
};

// Never ends, so its runner has a step to take in each frame that follows.
Task EveryFrame() {
    for (;;) {
        co_await NextFrame();
    }
}

// Gives both controllers their first task from inside its own, in its second frame.
class Giver : public Controller {
public:
    // Both must be set before the second frame, when Give uses them.
    Idle* before = nullptr;
    Idle* after = nullptr;
    void Awake() override { StartTask(Give()); }

private:
    Task Give() {
        // Started from Awake, the task passes its first wait in frame 1 and its second in frame 2,
        // where it hands out the tasks.
        co_await NextFrame();
        co_await NextFrame();
        before->StartTask(EveryFrame());
        after->StartTask(EveryFrame());
    }
};

TEST(ControllerOrder, ARunnerGivenItsFirstTaskDuringAFrameStepsInItIfItComesLater) {
    Scene scene("Runners");
    // The order of creation sets the turns: before, giver, after.
    auto* before = scene.CreateNode("Before")->AddComponent<Idle>();
    auto* giver = scene.CreateNode("Giver")->AddComponent<Giver>();
    auto* after = scene.CreateNode("After")->AddComponent<Idle>();
    giver->before = before;
    giver->after = after;
    scene.Frame(0.1);
    scene.Frame(0.1);
    EXPECT_EQ(before->steps(), 0u) << "its turn had passed when the task came";
    EXPECT_EQ(after->steps(), 1u) << "its turn came after the task did";
    scene.Frame(0.1);
    // The controller before the giver stays one step behind: 0 and 1 after frame 2, then 1 and 2
    // after frame 3.
    EXPECT_EQ(before->steps(), 1u);
    EXPECT_EQ(after->steps(), 2u);
}

TEST(ControllerOrder, AControllerWokenOutsideTheSceneStartsOnceItsSubtreeJoins) {
    Scene scene("Joins");
    // This scene never runs a frame, so the controller made in it still has its Start ahead when
    // it moves.
    Scene workshop("Workshop");
    Node* part = workshop.CreateNode("Part");
    auto* idle = part->AddComponent<Idle>();
    // Runs while the scene is empty, so the start is due because of the join and not because the
    // scene is new.
    scene.Frame(0.1);
    part->SetParent(scene.root());
    // No frame may be passed over while a start is waiting; once it has run, an Idle without a
    // task leaves nothing to do and the count rises above 0.
    EXPECT_EQ(scene.Look(0.1).idleFrames, 0u) << "a start is due";
    scene.Frame(0.1);
    EXPECT_TRUE(idle->started);
    EXPECT_GT(scene.Look(0.1).idleFrames, 0u) << "nothing is due any more";
}

}  // namespace
