/*
 * Lists the run's file names, taken from the SagresXml file frames in a fixed order.
 */
#include "export/RunContext.h"

#include "export/SagresXml.h"

QStringList RunContext::fileNames()
{
    return {SagresFileFrame::cadastrosAuxiliares().fileName, SagresFileFrame::lancamentosContabeis().fileName,
            SagresFileFrame::empenhosERP().fileName};
}
