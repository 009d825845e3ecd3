// One module's training card: practice count, mark, badge and the buttons.
import type { DescripteurModule } from '../../core/catalogue';
import { badgeFormation, estReussi, NOTE_MAX, type ResultatFormation } from '../../core/formation';
import { Icone } from '../../widgets/Icone';

interface Props {
  module: DescripteurModule;
  resultat?: ResultatFormation;
  fichesEntrainement: number;
  pratiquePossible: boolean;
  surPratiquer(): void;
  surEvaluer(): void;
  surSujet(): void;
  surCorrige(): void;
  surCertificat(): void;
}

export function CarteModuleFormation(p: Props) {
  const { module, resultat } = p;
  const badge = badgeFormation(resultat);
  const note = resultat ? `${resultat.note}/${NOTE_MAX}` : 'À évaluer';
  const reussi = estReussi(resultat?.note);
  return (
    <article class="mavelo-carte mavelo-formation-module" data-module={module.id}>
      <div class="mavelo-formation-module-tete">
        <h2>{module.nom}</h2>
        <span class={`mavelo-badge mavelo-badge-${badge.couleur}`}>{badge.texte}</span>
      </div>
      <p class="mavelo-formation-module-detail">
        Exercice guidé sur « {module.objetCentral} » · Fiches d'entraînement créées : {p.fichesEntrainement} · Note : {note}
      </p>
      <div class="mavelo-actions">
        {p.pratiquePossible && (
          <button type="button" class="mavelo-btn" onClick={p.surPratiquer}>
            <Icone nom="formation" /> S'entraîner en mode formation
          </button>
        )}
        <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={p.surEvaluer}>
          Passer l'évaluation (/{NOTE_MAX})
        </button>
        <button type="button" class="mavelo-btn" onClick={p.surSujet}>
          <Icone nom="document" /> Sujet PDF
        </button>
        {reussi && (
          <>
            <button type="button" class="mavelo-btn" onClick={p.surCorrige}>
              <Icone nom="document" /> Corrigé PDF
            </button>
            <button type="button" class="mavelo-btn" onClick={p.surCertificat}>
              <Icone nom="apercu" /> Certificat officiel
            </button>
          </>
        )}
      </div>
    </article>
  );
}
