// The record sheet: every field as label and value, short items paired two by two.
import type { ComponentChildren } from 'preact';
import type { DescripteurModule } from '../../core/catalogue';
import { champStatut } from '../../core/catalogue';
import { valeurAffichee } from '../../core/affichage';
import type { Fiche } from '../../core/fiche';
import { estMontant } from '../../core/nombres';
import { BadgeStatut } from '../composants/Badge';
import { Icone } from '../../widgets/Icone';
import { libellesFormulaire } from '../formulaire/presentation';
import { estElementLong, rangeesFiche } from './ficheDisposition';

export interface BoutonFiche {
  texte: string;
  icone: string;
  genre?: 'danger' | 'primaire';
  action(): void;
}

export function titreFiche(module: DescripteurModule, fiche: Fiche, devise: string): string {
  const premiere = module.colonnes[0];
  const champ = module.champs.find((c) => c.cle === premiere);
  const v = fiche[premiere];
  const texte = v === undefined || v === null || String(v).trim() === '' ? '' : champ ? valeurAffichee(champ, v, devise) : String(v);
  return `Fiche ${module.objetCentral} — ${texte || String(fiche.id).slice(0, 8)}`;
}

export function FicheDetail(p: {
  module: DescripteurModule;
  fiche: Fiche;
  devise: string;
  actions: BoutonFiche[];
  /** Placed after the first `rangOrientation` actions (the orientation selector). */
  orientation?: ComponentChildren;
  rangOrientation?: number;
}) {
  const libelles = libellesFormulaire(p.module.champs, p.devise);
  const statut = champStatut(p.module);
  const valeurStatut = statut ? String(p.fiche[statut.cle] ?? '').trim() : '';
  const elements = p.module.champs.map((c) => {
    const texte = valeurAffichee(c, p.fiche[c.cle], p.devise);
    return { champ: c, texte, long: estElementLong(c.type, texte) };
  });
  return (
    <section class="mavelo-fiche">
      <h2 class="mavelo-fiche-titre">{titreFiche(p.module, p.fiche, p.devise)}</h2>
      <div class="mavelo-fiche-version">
        Version {String(p.fiche.version_enregistrement ?? 1)}
        {valeurStatut && <BadgeStatut texte={valeurStatut} />}
      </div>
      <div class="mavelo-fiche-grille">
        {rangeesFiche(elements).map((rangee) =>
          rangee.map((i) => {
            const e = elements[i];
            const montant = estMontant(e.champ.cle, e.champ.type);
            return (
              <div class={`mavelo-fiche-item${rangee.length === 1 ? ' mavelo-pleine' : ''}${montant ? ' mavelo-montant' : ''}`}>
                <div class="mavelo-fiche-libelle">{libelles.get(e.champ.cle) ?? e.champ.libelle}</div>
                <div class="mavelo-fiche-valeur">
                  {e.champ.type === 'statut' && e.texte !== '—' ? <BadgeStatut texte={e.texte} /> : e.texte}
                </div>
              </div>
            );
          }),
        )}
      </div>
      <div class="mavelo-actions mavelo-fiche-actions">
        {p.actions.map((a, i) => (
          <>
            {i === p.rangOrientation && p.orientation}
            <button
              type="button"
              class={`mavelo-btn${a.genre === 'danger' ? ' mavelo-btn-danger' : a.genre === 'primaire' ? ' mavelo-btn-primaire' : ''}`}
              onClick={a.action}
            >
              <Icone nom={a.icone} /> {a.texte}
            </button>
          </>
        ))}
        {p.rangOrientation !== undefined && p.rangOrientation >= p.actions.length && p.orientation}
      </div>
    </section>
  );
}
