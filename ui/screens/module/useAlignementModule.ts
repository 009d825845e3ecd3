// The list's table settings and the alignment mode that edits them, cell by cell or by column.
import { useEffect, useState } from 'preact/hooks';
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import {
  ID_ENTETE,
  appliquerChoixAlignement,
  enregistrerReglagesTableau,
  lireReglagesTableau,
  nombrePersonnalisations,
  reinitialiserReglagesTableau,
  type ReglagesTableau,
} from '../../documents/reglagesTableau';
import type { CibleAlignement } from './BarreAlignement';

export function useAlignementModule(module: DescripteurModule, remiseAZero: unknown[], annulerPremierClicTri: (cle: string) => void) {
  const [reglages, setReglages] = useState<ReglagesTableau>(() => lireReglagesTableau(module.id));
  const [actif, setActif] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);

  useEffect(() => {
    setActif(false);
    setCible(null);
    setReglages(lireReglagesTableau(module.id));
  }, remiseAZero);

  const viserCellule = (c: CibleAlignement, activer: boolean) => {
    // A double click on a heading outside alignment mode: its first click has sorted; undo that.
    if (activer && !actif && c.idFiche === ID_ENTETE) annulerPremierClicTri(c.cle);
    setCible(c);
    if (activer) setActif(true);
  };

  const basculer = (listees: Fiche[]) => {
    if (!actif && !cible && listees.length > 0) {
      const cle = module.colonnes[0];
      const champ = module.champs.find((c) => c.cle === cle);
      setCible({ idFiche: listees[0].id, cle, rang: 1, libelle: champ?.libelle ?? cle, portee: 'cellule' });
    }
    setActif(!actif);
  };

  return {
    reglages,
    actif,
    cible,
    typeCible: cible ? (module.champs.find((c) => c.cle === cible.cle)?.type ?? 'texte') : 'texte',
    personnalisations: nombrePersonnalisations(reglages),
    viserCellule,
    basculer,
    changerPortee: (portee: CibleAlignement['portee']) => cible && setCible({ ...cible, portee }),
    choisir: (choix: Parameters<typeof appliquerChoixAlignement>[3]) =>
      setReglages(
        enregistrerReglagesTableau(
          module.id,
          appliquerChoixAlignement(
            reglages,
            cible ? { idFiche: cible.portee === 'colonne' ? ID_ENTETE : cible.idFiche, cle: cible.cle } : null,
            cible?.portee ?? 'cellule',
            choix,
          ),
        ),
      ),
    reinitialiser: () => setReglages(reinitialiserReglagesTableau(module.id)),
  };
}
