// Node templates: caching the "*.CNode" files, case-insensitive lookup, instances, dynamic templates,
// scene objects made from templates and saved against them, and templates that cannot work.
#include "SceneTestSupport.h"

#include "files/FilePackZip.h"
#include "scene/NodeTemplate.h"

namespace
{
// Adds helpers that write template documents below data/templates.
class TemplateTest : public SceneFixture
{
protected:
    void WriteTemplate(const std::string& relative, const std::string& object)
    {
        // Wraps the object in a version 3 document and writes it to disk.
        WriteFile(DataPath("templates/" + relative), Document(object));
    }

    // FXPuff: a probe with Value 3, a transform and two children.
    void WritePuff()
    {
        // The Name "Ignored" is replaced by the file's base name (see the prototype check below).
        // Smoke is a CProbeNode and Spark a CProbeLeaf.
        WriteTemplate("fx/FXPuff.CNode",
                      NodeXML("CProbeNode", 1, Prop("Name", "Ignored") + Prop("Value", "3") + PositionXML(1, 2, 0),
                              "<item>" + NodeXML("CProbeNode", 2, Prop("Name", "Smoke")) + "</item><item>" +
                                  NodeXML("CProbeLeaf", 3, Prop("Name", "Spark")) + "</item>"));
    }
};
} // namespace

TEST_F(TemplateTest, CachedTemplatesInstantiateByNameInAnyCase)
{
    WritePuff();
    // Two folders deep, to show that caching searches subfolders. The .txt file below must be
    // skipped.
    WriteTemplate("food/deep/Rowan.CNode", NodeXML("CProbeNode", 1, Prop("Value", "8")));
    WriteFile(DataPath("templates/readme.txt"), "not a template");
    // Scans the templates folder. Lookups only find templates cached this way.
    World()->CacheTemplates();

    CNode* prototype = World()->FindTemplateNode("FXPUFF");
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(World()->FindTemplateNode("fxpuff"), prototype);
    EXPECT_STREQ(prototype->GetName().c_str(), "FXPuff") << "the base name with its case";
    // The prototype is kept outside the world; only instances are attached.
    EXPECT_FALSE(prototype->IsAttached());
    EXPECT_NE(World()->FindTemplateNode("rowan"), nullptr) << "found at any depth";
    EXPECT_EQ(World()->FindTemplateNode("readme"), nullptr);

    // true attaches the instance under the root. It is a separate copy marked dynamic.
    CNode* puff = World()->CreateTemplateInstance("fxPUFF", true);
    ASSERT_NE(puff, nullptr);
    EXPECT_NE(puff, prototype);
    EXPECT_TRUE(puff->HasFlag(CNode::NF_Dynamic));
    EXPECT_EQ(puff->GetParent(), Root());
    EXPECT_EQ(static_cast<CProbeNode*>(puff)->m_Value, 3);
    EXPECT_EQ(puff->GetNumChildren(), 2u);
    ASSERT_NE(puff->GetTransform(), nullptr);
    // The copied transform belongs to the instance, not to the prototype.
    EXPECT_EQ(puff->GetTransform()->GetOwner(), puff);
    EXPECT_EQ(puff->GetTemplate(), World()->FindTemplate("FXPuff"));
    // Initialization happens in the frame. After it the base template name is lower-cased and the
    // template's position (1, 2, 0) takes effect.
    Tick();
    EXPECT_STREQ(puff->m_BaseTemplate.c_str(), "fxpuff") << "lower-cased when initialized";
    EXPECT_EQ(puff->GetTransform()->GetWorldPosition(), Vector3(1, 2, 0));

    // false leaves the instance without a parent. It is destroyed here since nothing else holds
    // it.
    CNode* detached = World()->CreateTemplateInstance("FXPuff", false);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->GetParent(), nullptr);
    detached->Destroy();

    // An unknown name returns null and prints exactly one console line.
    EXPECT_EQ(World()->CreateTemplateInstance("NoSuchThing", true), nullptr);
    EXPECT_EQ(m_Console.m_Lines, (std::vector<std::string>{"Template not found: NoSuchThing"}));
}

TEST_F(TemplateTest, DynamicTemplatesAreKeptUnderTheNameAsGiven)
{
    CProbeNode* source = Probe("Source");
    source->m_Value = 12;
    // Set here to show that preparing a template clears it on the source.
    source->SetFlag(CNode::NF_NotSaveable);
    Probe("Part", source);

    NodeTemplate* mixed = World()->PrepareDynamicTemplate(source, "MixedCase");
    ASSERT_NE(mixed, nullptr);
    EXPECT_FALSE(source->HasFlag(CNode::NF_NotSaveable));
    // With a name already in use, a null source still returns the existing template.
    EXPECT_EQ(World()->PrepareDynamicTemplate(nullptr, "MixedCase"), mixed) << "an existing one is returned";
    // The stored name keeps its case, but lookups use "mixedcase", so nothing matches.
    EXPECT_EQ(World()->CreateTemplateInstance("MixedCase", false), nullptr) << "lookups are lower-cased";

    NodeTemplate* lower = World()->PrepareDynamicTemplate(source, "copy");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(lower->m_Prototype, nullptr);
    EXPECT_STREQ(lower->m_Prototype->GetName().c_str(), "copy");
    // "COPY" lower-cases to "copy". The instance copies Value 12 and the single child Part.
    CNode* instance = World()->CreateTemplateInstance("COPY", true);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(static_cast<CProbeNode*>(instance)->m_Value, 12);
    EXPECT_EQ(instance->GetNumChildren(), 1u);
    source->Destroy();
}

TEST_F(TemplateTest, SceneObjectsMadeFromTemplatesSaveOnlyWhatDiffers)
{
    WritePuff();
    World()->CacheTemplates();
    // The entity names the FXPuff template and lists only Name and Value.
    WriteSceneArchive("valley",
                      {{"Puff.CEntity", Document("<object index=\"5\" class=\"CProbeNode\" template=\"FXPuff\">" +
                                                 Prop("Name", "Puff") + Prop("Value", "4") + "</object>")}});
    World()->Load("valley");
    auto* puff = Cast<CProbeNode>(Root()->FindChildByName("Puff"));
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->m_Value, 4) << "listed properties are read over the template";
    EXPECT_EQ(puff->GetNumChildren(), 2u) << "the rest comes from the template";
    EXPECT_NE(puff->FindChildByName("Spark"), nullptr);
    EXPECT_FALSE(puff->HasFlag(CNode::NF_Dynamic)) << "part of the scene, saved with it";

    // Renaming one child makes it differ from the template, so it must be written on save.
    puff->FindChildByName("Smoke")->m_Name = "Steam";
    ASSERT_TRUE(World()->Save("valley"));
    CFilePackZip archive;
    ASSERT_TRUE(archive.Open(DataPath("scenes/valley.zip")));
    std::unique_ptr<IFile> entry(archive.CreateFileReader("Puff.CEntity"));
    ASSERT_NE(entry, nullptr);
    std::string text(entry->GetSize(), '\0');
    entry->Serialize(text.data(), unsigned(text.size()));
    archive.Close();
    EXPECT_NE(text.find("template=\"FXPuff\""), std::string::npos);
    EXPECT_EQ(text.find("Spark"), std::string::npos) << "an unchanged child is not written";
    EXPECT_EQ(text.find("\"Position\""), std::string::npos) << "an unchanged transform is not written";

    // Steam comes back from the saved differences, and Spark from the template.
    World()->Load("valley");
    puff = Cast<CProbeNode>(Root()->FindChildByName("Puff"));
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->m_Value, 4);
    EXPECT_NE(puff->FindChildByName("Steam"), nullptr);
    EXPECT_NE(puff->FindChildByName("Spark"), nullptr);

    // Without its template the node still saves, in full.
    World()->ReleaseTemplates();
    EXPECT_EQ(World()->FindTemplateNode("FXPuff"), nullptr);
    ASSERT_TRUE(World()->Save("valley"));
    World()->Load("valley");
    puff = Cast<CProbeNode>(Root()->FindChildByName("Puff"));
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->m_Value, 4);
    EXPECT_EQ(puff->GetNumChildren(), 2u);
}

TEST_F(TemplateTest, TemplatesThatCannotWorkAreLeftOut)
{
    // A template holding an instance of itself, one that is malformed, one that is no node.
    WriteTemplate("Loop.CNode",
                  NodeXML("CProbeNode", 1, Prop("Value", "1"),
                          "<item><object index=\"2\" class=\"CProbeNode\" template=\"Loop\">" + Prop("Name", "Inner") +
                              "</object></item>"));
    // Truncated XML that cannot parse.
    WriteFile(DataPath("templates/Broken.CNode"), "<serialization version=\"3\"><object index=\"1\"");
    // The root object is not a node class.
    WriteTemplate("Worldly.CNode", NodeXML("CWorld", 1, ""));
    WritePuff();
    World()->CacheTemplates();

    EXPECT_NE(World()->FindTemplateNode("FXPuff"), nullptr) << "the good ones load";
    EXPECT_EQ(World()->FindTemplateNode("Broken"), nullptr);
    EXPECT_EQ(World()->FindTemplateNode("Worldly"), nullptr);
    // Loop is still cached. Its inner self-instance is built from its class alone: one child with
    // no children, plus a log line.
    CNode* loop = World()->FindTemplateNode("Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(m_Log.Contains("contains itself"));
    ASSERT_EQ(loop->GetNumChildren(), 1u) << "the inner node is made from its class alone";
    EXPECT_EQ(loop->GetChildren()->GetNumChildren(), 0u);

    // Reloading a template in place replaces its prototype.
    WriteTemplate("fx/FXPuff.CNode", NodeXML("CProbeNode", 1, Prop("Value", "9")));
    NodeTemplate* before = World()->FindTemplate("FXPuff");
    // Reloading the same path returns the same template object with a new prototype, whose Value
    // is 9.
    NodeTemplate* after = World()->LoadTemplate(DataPath("templates/fx/FXPuff.CNode"), true);
    EXPECT_EQ(after, before);
    ASSERT_NE(after->m_Prototype, nullptr);
    EXPECT_EQ(static_cast<CProbeNode*>(after->m_Prototype)->m_Value, 9);
    // A missing file returns null.
    EXPECT_EQ(World()->LoadTemplate(DataPath("templates/missing.CNode"), false), nullptr);
}
