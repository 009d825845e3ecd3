// Side bar (tablet and desktop), bottom bar (phone), context bar and the banners.
import type { DescripteurModule } from '../../core/catalogue';
import type { Disposition } from './classeAppareil';
import { Icone } from '../../widgets/Icone';
import type { EntreeMenu } from './menus';
import type { CleEcran } from './navigation';
import type { EntreeRegistre } from './registre';
import { Pastille } from './Tiroirs';

export function BarreLaterale(p: {
  disposition: Disposition;
  modules: readonly DescripteurModule[];
  entrees: readonly EntreeMenu[];
  ecranCourant: CleEcran;
  moduleCourant: string;
  surAccueil: () => void;
  surModule: (id: string) => void;
  surEcran: (e: EntreeMenu) => void;
}) {
  const bouton = (cle: string, icone: string, libelle: string, actif: boolean, surClic: () => void, titre?: string, pastille?: boolean) => (
    <button
      key={cle}
      type="button"
      class={actif ? 'mavelo-laterale-btn mavelo-actif' : 'mavelo-laterale-btn'}
      aria-current={actif ? 'page' : undefined}
      title={titre}
      onClick={surClic}
    >
      <Icone nom={icone} taille={18} />
      <span class="mavelo-laterale-libelle">
        {libelle}
        {pastille && <Pastille />}
      </span>
    </button>
  );
  return (
    <nav class="mavelo-laterale" aria-label="Navigation latérale">
      {bouton('accueil', 'accueil', 'Accueil', p.ecranCourant === 'accueil', p.surAccueil)}
      {p.modules.map((m) =>
        bouton(
          m.id,
          m.icone,
          p.disposition === 'bureau' ? m.nom : m.nomCourt,
          p.ecranCourant === 'module' && p.moduleCourant === m.id,
          () => p.surModule(m.id),
          m.nom,
        ),
      )}
      {p.entrees.map((e) => bouton(e.ecran, e.icone, e.libelle, p.ecranCourant === e.ecran, () => p.surEcran(e), undefined, e.pastille))}
    </nav>
  );
}

export function BarreInferieure(p: {
  modules: readonly DescripteurModule[];
  ecranCourant: CleEcran;
  moduleCourant: string;
  plusOuvert: boolean;
  surModule: (id: string) => void;
  surPlus: () => void;
}) {
  return (
    <nav class="mavelo-barre-inferieure" aria-label="Navigation principale">
      {p.modules.slice(0, 3).map((m) => {
        const actif = p.ecranCourant === 'module' && p.moduleCourant === m.id;
        return (
          <button
            key={m.id}
            type="button"
            class={actif ? 'mavelo-actif' : ''}
            aria-current={actif ? 'page' : undefined}
            onClick={() => p.surModule(m.id)}
          >
            <Icone nom={m.icone} taille={20} />
            <span>{m.nomCourt}</span>
          </button>
        );
      })}
      <button type="button" class={p.plusOuvert ? 'mavelo-actif' : ''} aria-expanded={p.plusOuvert} onClick={p.surPlus}>
        <Icone nom="bouton-plus" taille={20} />
        <span>Plus</span>
      </button>
    </nav>
  );
}

export function BarreContextuelle(p: { entree: EntreeRegistre; surRetour: () => void; surAccueil: () => void }) {
  return (
    <div class="mavelo-barre-contexte">
      <button type="button" class="mavelo-btn-contexte" onClick={p.surRetour}>
        <Icone nom="chevron-gauche" /> Retour
      </button>
      {/* A label of the bar, not a heading: each screen carries its own page heading. */}
      <p class="mavelo-barre-contexte-titre">{p.entree.titreDefaut}</p>
      {p.entree.afficherBoutonAccueil ? (
        <button type="button" class="mavelo-btn-contexte" onClick={p.surAccueil}>
          <Icone nom="accueil" /> Accueil
        </button>
      ) : (
        <span class="mavelo-barre-contexte-vide" />
      )}
    </div>
  );
}

export function BandeauFormation({ surQuitter }: { surQuitter: () => void }) {
  return (
    <div class="mavelo-bandeau-formation" role="status">
      <span>Mode formation — Données fictives isolées</span>
      <button type="button" class="mavelo-btn" onClick={surQuitter}>
        Revenir au mode opérationnel
      </button>
    </div>
  );
}
