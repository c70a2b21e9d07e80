// The document a form was opened on, held by the form for as long as that document is the open
// job. A form can outlive its job: a toolbox the job left keeps its form until the next job clears
// it, and a removed form's window goes only once the current event is done. Such a form then
// finds no document, not even a later job's, and does nothing, as every form does without a job.
#pragma once
#include "document/bcdJob.h"

class BramlexCadDoc;
class vcDrawingHost;

class bcdDocumentRef {
public:
    // doc is the open job (a document that is not finds none).
    explicit bcdDocumentRef(BramlexCadDoc& doc);
    // None: a form that works without a job (its tests) finds none.
    explicit bcdDocumentRef(BramlexCadDoc* doc);

    // The document while it is still the open job; none once it has gone.
    BramlexCadDoc* Get() const;
    // The job the form was opened in, kept after the document has gone: a form's units and
    // toolpaths stay those of its job.
    const bcdJob& Job() const { return m_job; }

private:
    BramlexCadDoc* m_doc;
    // The same object as the drawing knows it, and the count of activations that made it the
    // open job, compared without touching a document that may have gone.
    const vcDrawingHost* m_host;
    unsigned m_activation;
    bcdJob m_job;
};
