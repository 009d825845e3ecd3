// The list's tools drawer: CSV in and out, the list's orientation, alignment and the printable lists.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import type { ActionsDocumentsModule, ContexteDocument } from '../../documents/actionsDocuments';
import { Icone } from '../../widgets/Icone';
import { SelecteurOrientation } from '../../documents/SelecteurOrientation';
import type { Orientation } from '../../documents/description';

export function TiroirOutils(p: {
  module: DescripteurModule;
  docs: ActionsDocumentsModule | null;
  ctxDoc: ContexteDocument;
  listees: Fiche[];
  peutImporter: boolean;
  csvEnCours: boolean;
  orientation: Orientation;
  modeAlignement: boolean;
  personnalisations: number;
  fermer(): void;
  importer(): void;
  exporter(): void;
  surOrientation(o: Orientation): void;
  basculerAlignement(): void;
}) {
  const { docs, ctxDoc, module, listees } = p;
  return (
    <div class="mavelo-tiroir-outils">
      {p.peutImporter && docs?.importerCsv && (
        <button type="button" class="mavelo-btn" disabled={p.csvEnCours} onClick={() => (p.fermer(), p.importer())}>
          <Icone nom="importer" /> Importer CSV
        </button>
      )}
      {docs?.exporterCsv && (
        <button type="button" class="mavelo-btn" disabled={listees.length === 0 || p.csvEnCours} onClick={() => (p.fermer(), p.exporter())}>
          <Icone nom="exporter" /> CSV
        </button>
      )}
      <SelecteurOrientation genre="liste" valeur={p.orientation} onChange={p.surOrientation} />
      <button
        type="button"
        class={`mavelo-btn${p.modeAlignement ? ' mavelo-actif' : ''}`}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        aria-pressed={p.modeAlignement}
        onClick={p.basculerAlignement}
      >
        Alignement{p.personnalisations > 0 ? ` (${p.personnalisations})` : ''}
      </button>
      {docs && (
        <>
          <button
            type="button"
            class="mavelo-btn mavelo-btn-primaire"
            disabled={listees.length === 0}
            onClick={() => (p.fermer(), docs.apercu(ctxDoc, 'liste', listees, `État — ${module.nom}`))}
          >
            <Icone nom="apercu" /> PDF / Imprimer la liste
          </button>
          <button
            type="button"
            class="mavelo-btn"
            onClick={() => (p.fermer(), docs.apercu(ctxDoc, 'vierge', [], `Fiche de saisie vierge — ${module.nom}`))}
          >
            <Icone nom="document" /> Fiche vierge papier
          </button>
        </>
      )}
    </div>
  );
}
