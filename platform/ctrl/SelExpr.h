#pragma once
// Selector expression of the platform's member-call syntax; the stand-in
// never creates one, it exists so the extension base keeps its interface.
class SelExpr;
