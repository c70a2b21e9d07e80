/*
 * Looks classes up by name at run time, checks their schema numbers and creates an object of each.
 */
#include "app/BramlexStatics.h"

#include <gtest/gtest.h>

#include "platform/CObject.h"

TEST(Statics, EveryStoredClassCanBeCreatedByItsNameWithItsSchema)
{
    BramlexConstructStatics();
    struct Case {
        const char* name;
        uint16_t schema;
    };
    // A sample across the folders, including classes nothing else in this test refers to.
    for (const Case& c : {Case{"vdContour", 1}, Case{"vcCadPolyline", 1}, Case{"mcVBitTool", 1},
                          Case{"mcMaterialBlock", 1}, Case{"utGradient", 0}, Case{"utGradientPeg", 0},
                          Case{"veEntityGroup", 1}, Case{"mcToolpathPosData", 1},
                          Case{"vcGeometryFilter", 1}}) {
        const CRuntimeClass* cls = CRuntimeClass::FromName(c.name);
        // Stops the whole test on a missing class, since the lines below dereference the pointer.
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->m_wSchema, c.schema) << c.name;
        std::unique_ptr<CObject> object(cls->CreateObject());
        ASSERT_NE(object, nullptr) << c.name;
        // The name comes from the created object, so a class entry that built some other type
        // would fail here.
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, c.name);
    }
    EXPECT_EQ(CRuntimeClass::FromName("vdcontour"), nullptr);  // names are exact
}
