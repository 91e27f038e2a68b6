// The line syntax: argument fields and their readings, node references, the registry, and lines that
// are malformed or name nothing (no crash, a log line where one is due).
#include "LogicTestSupport.h"

#include "logic/ArgsParser.h"
#include "logic/LogicAction.h"

namespace
{
using ActionLinesTest = LogicFixture;
} // namespace

// Every comma starts a new field and spaces are kept. Null and empty text give no fields, while a
// lone comma gives two empty fields and a trailing comma gives a trailing empty one.
TEST(ArgsParserTest, FieldsAreSplitAtEveryCommaWithoutTrimming)
{
    struct SCase
    {
        const char* m_Text;
        std::vector<std::string> m_Fields;
    };
    const std::vector<SCase> cases = {
        {nullptr, {}},
        {"", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {" a , b ", {" a ", " b "}},
        {"a,,b,", {"a", "", "b", ""}},
        {",", {"", ""}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Text ? c.m_Text : "(null)");
        ArgsParser args(c.m_Text);
        ASSERT_EQ(args.GetNumArgs(), c.m_Fields.size());
        for (unsigned i = 0; i < c.m_Fields.size(); ++i)
            EXPECT_EQ(args.GetString(i), c.m_Fields[i]);
        // Reading one index past the count gives an empty string rather than failing.
        EXPECT_EQ(args.GetString(unsigned(c.m_Fields.size())), "") << "beyond the count reads empty";
    }
}

TEST(ArgsParserTest, NumbersAndBoolsReadAsScannedAndFailuresAreNoticed)
{
    // Fields by index: 0 "1.5", 1 "-3", 2 "7", 3 "false", 4 "False", 5 "0", 6 "x", 7 "2abc".
    ArgsParser args("1.5,-3,7,false,False,0,x,2abc");
    EXPECT_FLOAT_EQ(args.GetFloat(0), 1.5f);
    EXPECT_EQ(args.GetInt(1), -3);
    EXPECT_EQ(args.GetUInt(2), 7u);
    EXPECT_FALSE(args.GetBool(3));
    EXPECT_TRUE(args.GetBool(4)) << "only the exact text \"false\" is false";
    // "0" reads as true, since only "false" is false.
    EXPECT_TRUE(args.GetBool(5));
    EXPECT_FALSE(args.Failed());
    EXPECT_EQ(args.GetInt(7), 2) << "a number followed by letters scans its start";
    EXPECT_FALSE(args.Failed());
    // "x" has no number at its start, so it reads 0 and sets the failure flag, which stays set.
    EXPECT_FLOAT_EQ(args.GetFloat(6), 0.0f);
    EXPECT_TRUE(args.Failed());

    ArgsParser few("1");
    // With only one field, index 3 is missing and the default comes back in both calls.
    EXPECT_TRUE(few.GetOptionalBool(3, true));
    EXPECT_FALSE(few.GetOptionalBool(3, false));
    EXPECT_FALSE(few.Failed()) << "a missing optional bool is no failure";
    few.GetFloat(2);
    EXPECT_TRUE(few.Failed()) << "a missing required field is";
}

// Reference forms: "$path" walks child names from the content parent one step at a time, "@" is
// the current runner's owner (text after "@" not starting with "." is ignored), "@.path" walks
// from the owner, and a number is a handle from H(). "0" names no node, and any other text is no
// handle.
TEST_F(ActionLinesTest, NodeReferencesResolveAndStaleOnesNameNothing)
{
    CNode* content = Make("Content");
    CNode* panel = Make("Panel", content);
    CNode* star = Make("Star", panel);
    CNode* owner = Make("Owner");
    CNode* ownerChild = Make("Child", owner);
    CNode* grandChild = Make("Grand", ownerChild);
    World()->SetContentParent(content);

    // The handle is taken before Destroy; the Tick completes the destruction, leaving the handle
    // stale.
    CNode* gone = Make("Gone");
    const std::string goneHandle = H(gone);
    gone->Destroy();
    Tick();

    struct SCase
    {
        std::string m_Field;
        CNode* m_Expected;
        const char* m_Log; // fragment of the log line, or null for none
    };
    const std::vector<SCase> cases = {
        {"$Panel", panel, nullptr},
        {"$Panel.Star", star, nullptr},
        {"$Star", nullptr, "no such node below the content parent"},
        {"@", owner, nullptr},
        {"@x", owner, nullptr},
        {"@.Child", ownerChild, nullptr},
        {"@.Child.Grand", grandChild, nullptr},
        {"@.Missing", nullptr, "no such node below the owner"},
        {H(star), star, nullptr},
        {goneHandle, nullptr, "the node is gone"},
        {"0", nullptr, "no node"},
        {"12x", nullptr, "not a node handle"},
        {"", nullptr, "not a node handle"},
        {"Panel", nullptr, "not a node handle"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("reference \"" + c.m_Field + "\"");
        m_Log.Clear();
        // A fresh runner per case, owned by "Owner" and made current, because "@" resolves through
        // the current runner's owner.
        CActionNode* runner = m_Manager->AddQueue({}, nullptr, nullptr);
        m_Manager->SetQueueOwner(runner, owner);
        CActionNode::s_CurrentActionNode = runner;
        // An empty field is the one field of an empty argument text only when there is a comma.
        ArgsParser parsed(c.m_Field.empty() ? "," : c.m_Field.c_str());
        EXPECT_EQ(parsed.GetNode(0), c.m_Expected);
        if (c.m_Log)
            EXPECT_TRUE(m_Log.Contains(c.m_Log)) << (m_Log.Lines().empty() ? "no log" : m_Log.Lines().back());
        else
            EXPECT_TRUE(m_Log.Lines().empty()) << m_Log.Lines().front();
        // Destroying and ticking removes this case's runner before the next case starts.
        runner->Destroy();
        Tick();
    }
    // Outside any runner "@" names nothing.
    CActionNode::s_CurrentActionNode = nullptr;
    EXPECT_EQ(ArgsParser("@").GetNode(0), nullptr);
}

// A handle stays the same for its node, is not handed to a later node, and no longer finds
// anything once its node is destroyed. H(nullptr) is "0".
TEST_F(ActionLinesTest, HandlesStayWithTheirNodeAndAreNeverReused)
{
    CNode* a = Make("A");
    const std::string first = H(a);
    EXPECT_EQ(H(a), first);
    a->Destroy();
    Tick();
    CNode* b = Make("B");
    EXPECT_NE(H(b), first) << "a new node never inherits a stale number";
    // H gives the handle as decimal text, parsed back here to ask the manager directly.
    EXPECT_EQ(m_Manager->FindNodeByHandle(unsigned(std::stoul(first))), nullptr);
    EXPECT_EQ(H(nullptr), "0");
}

TEST_F(ActionLinesTest, MalformedLinesDoNothingHarmful)
{
    // MakeAt gives the node a transform at (1, 2, 3); Make gives none, so the transform actions
    // must refuse "Bare".
    CNode* node = MakeAt("Node", {1, 2, 3});
    CNode* bare = Make("Bare"); // no transform
    const std::string n = H(node);
    const std::string b = H(bare);
    struct SCase
    {
        std::string m_Line;
        const char* m_Log; // null: silent by design
    };
    // Unknown, empty or wrongly cased action names and a bare "Destroy" are silent. Too few or
    // unreadable fields log "expects", a stale handle logs that the node is gone, and a node of
    // the wrong kind logs what it lacks.
    const std::vector<SCase> cases = {
        {"", nullptr},
        {"NoSuchAction:1,2", nullptr},
        {":1,2", nullptr},
        {"fade:" + n + ",1,0,1", nullptr}, // names are case-sensitive
        {"Destroy", nullptr},
        {"Fade", "Action Fade: expects"},
        {"Fade:" + n, "Action Fade: expects"},
        {"Fade:" + n + ",one,0,1", "Action Fade: expects"},
        {"Fade:999999,1,0,1", "the node is gone"},
        {"MoveTo:" + n + ",1,2", "Action MoveTo: expects"},
        {"MoveTo:" + b + ",1,2,3,1", "has no transform of its own"},
        {"Rotate:" + b + ",1,2,3,1", "has no transform of its own"},
        {"Scale:" + b + ",1,2,1", "has no transform of its own"},
        {"MoveBySin:" + b + ",1,2,3,1,1", "has no transform of its own"},
        {"MoveToPoint:" + n + "," + b + ",3,1", "has no control point 3"},
        {"Wait", "Action Wait: expects"},
        {"Wait:soon", "Action Wait: expects"},
        {"Msg", "Action Msg: expects"},
        {"Msg:", "Action Msg: expects"},
        {"Msg:,5", "the message is empty"},
        {"Show:$Nothing", "no such node below the content parent"},
        {"State:" + n, "Action State: expects"},
        {"Color:" + n + ",1,2", "Action Color: expects"},
        {"Color:" + n + ",1,2,3,4", "is no drawable"},
        {"Tint:" + n + ",1,2,3,4,1", "is no drawable"},
        {"SetTexture:" + n + ",wood", "is no sprite"},
        {"SetAnim:" + n + ",walk", "is no motion sprite"},
        {"SetAnimDef:" + n + ",bird", "is no animated sprite"},
        {"SetText:" + n, "Action SetText: expects"},
        {"SetText:" + n + ",hello", "is no text node"},
        {"Velocity:" + n + ",1,2", "is no physics body"},
        {"SetBodyType:" + n + ",2", "is no physics body"},
        {"DestroyBody:" + n, "is no physics body"},
        {"Template:nothing_here", "Template not found"},
        {"Template:thing,1,2", "Action Template: expects"},
        {"GoTo:nowhere", "no line \"Label:nowhere\""},
        {"Event:@,SECTION", "no top-level node"},
        {"Event:SECTION", "neither owner nor target"},
        {"SoundLoop", "Action SoundLoop: expects"},
        {"Sound:ding,loud", "Action Sound: expects"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("line \"" + c.m_Line + "\"");
        m_Log.Clear();
        RunNow({c.m_Line});
        Tick();
        if (c.m_Log)
            EXPECT_TRUE(m_Log.Contains(c.m_Log)) << (m_Log.Lines().empty() ? "no log" : m_Log.Lines().back());
        else
            EXPECT_TRUE(m_Log.Lines().empty()) << m_Log.Lines().front();
        // Every line, malformed or not, leaves no runner after its tick.
        EXPECT_EQ(LiveRunners(), 0u);
    }
    // Nothing was touched.
    EXPECT_EQ(node->GetTransform()->GetPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(node->IsShown());
    EXPECT_FLOAT_EQ(node->GetTransparency(), 1.0f);
    EXPECT_FALSE(node->IsMarkedToDestroy());
    EXPECT_TRUE(m_Targets.m_Sounds.empty());
}

TEST_F(ActionLinesTest, RegistryAddsAndReplacesFactories)
{
    // Static because a lambda without captures can reach only static storage.
    static int s_Calls = 0;
    static std::string s_Args;
    s_Calls = 0;
    CppActionManager::RegisterAction("Custom", [](const char* args) -> LogicAction* {
        ++s_Calls;
        s_Args = args ? args : "(null)";
        return nullptr;
    });
    // The factory's null is returned as is.
    EXPECT_EQ(CppActionManager::CreateAction("Custom"), nullptr);
    EXPECT_EQ(s_Args, "(null)") << "a name alone gives the factory no text";
    // Only the first colon splits; the rest, colons and spaces included, reaches the factory
    // untouched.
    CppActionManager::CreateAction("Custom:a:b, c");
    EXPECT_EQ(s_Args, "a:b, c") << "only the first colon separates";
    CppActionManager::RegisterAction("Custom", [](const char*) -> LogicAction* {
        s_Calls += 100;
        return nullptr;
    });
    CppActionManager::CreateAction("Custom:x");
    // 1 + 1 from the first factory, then + 100 from its replacement: the old factory is not called
    // again.
    EXPECT_EQ(s_Calls, 102);

    m_Log.Clear();
    // An empty name is refused with a log line and is not registered.
    CppActionManager::RegisterAction("", [](const char*) -> LogicAction* { return nullptr; });
    EXPECT_TRUE(m_Log.Contains("RegisterAction"));
    EXPECT_EQ(CppActionManager::FindAction(""), nullptr);
}

TEST_F(ActionLinesTest, CreateActionFillsTheNodeNameOfLastingActions)
{
    CNode* node = Make("Named");
    // A lasting action comes back to the caller, who owns it and deletes it below.
    LogicAction* action = CppActionManager::CreateAction(("Fade:" + H(node) + ",1,0,1").c_str());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->m_Node, node);
    EXPECT_EQ(action->m_NodeName, CName("Named"));
    EXPECT_FALSE(action->m_Blocking);
    delete action;
    // An instant action such as Show gives no action object back.
    EXPECT_EQ(CppActionManager::CreateAction(("Show:" + H(node)).c_str()), nullptr) << "instant";
}
